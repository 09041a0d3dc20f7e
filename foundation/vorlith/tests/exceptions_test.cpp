/*
 * Tests the exception family and the records behind it: class and failure code, shared bodies and
 * their reference counts, merged chains, values, and packed codes. Tests built on CVorlithTest get
 * a fresh storage and the registered application names, so they can raise through a builder and
 * then check that no body is left. The plain tests work without that fixture, and the last one
 * removes the storage on purpose. Many cases are tables walked by a loop, with the case's name or
 * number added to the failure text. References taken by hand must be released before a test checks
 * for an empty storage.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "foundation/vorlith/tests/VorlithTestSupport.h"

using namespace NSVorlith;
using namespace NSVorlith::NSVorlithDetails;
using NSVorlithTest::Capture;
using NSVorlithTest::CVorlithTest;
using NSVorlithTest::EffectiveTarget;
using NSVorlithTest::FailureCodeThrownBy;
using NSVorlithTest::Raise;

namespace {

// The throw is kept as a function so that the table can be built without raising anything; fName
// appears only in the failure text.
struct TClassCase {
  const char* fName;
  std::function<void()> fThrow;
  std::int32_t fCode;
};

// Serves the classes that can be built from a text. Those that cannot, such as std::bad_alloc,
// need a lambda of their own in the table.
template <typename T>
std::function<void()> Throws() {
  return [] { throw T(""); };
}

// Between them the rows reach every code from 6 to 43. A standard class and its family counterpart
// share a code, as std::runtime_error and XStdRuntimeError share 17. std::system_error has no code
// of its own and gets the 17 of its base, not the 7 of std::exception.
std::vector<TClassCase> ClassCases() {
  return {
      {"std::exception", [] { throw std::exception(); }, 7},
      {"std::bad_cast", [] { throw std::bad_cast(); }, 6},
      {"std::bad_alloc", [] { throw std::bad_alloc(); }, 16},
      {"XStdBadAlloc", [] { throw XStdBadAlloc(); }, 16},
      {"std::logic_error", Throws<std::logic_error>(), 9},
      {"std::domain_error", Throws<std::domain_error>(), 10},
      {"std::invalid_argument", Throws<std::invalid_argument>(), 11},
      {"std::length_error", Throws<std::length_error>(), 12},
      {"std::out_of_range", Throws<std::out_of_range>(), 13},
      {"std::runtime_error", Throws<std::runtime_error>(), 17},
      {"std::system_error", [] { throw std::system_error(std::make_error_code(std::errc::io_error)); }, 17},
      {"std::overflow_error", Throws<std::overflow_error>(), 18},
      {"std::underflow_error", Throws<std::underflow_error>(), 19},
      {"std::range_error", Throws<std::range_error>(), 20},
      {"XStdException", Throws<XStdException>(), 7},
      {"XTunneledError", Throws<XTunneledError>(), 8},
      {"XStdLogicError", Throws<XStdLogicError>(), 9},
      {"XStdDomainError", Throws<XStdDomainError>(), 10},
      {"XStdInvalidArgument", Throws<XStdInvalidArgument>(), 11},
      {"XStdLengthError", Throws<XStdLengthError>(), 12},
      {"XStdOutOfRange", Throws<XStdOutOfRange>(), 13},
      {"XIllegalCallSequence", Throws<XIllegalCallSequence>(), 14},
      {"XInvariantCorrupt", Throws<XInvariantCorrupt>(), 15},
      {"XStdRuntimeError", Throws<XStdRuntimeError>(), 17},
      {"XStdOverflowError", Throws<XStdOverflowError>(), 18},
      {"XStdUnderflowError", Throws<XStdUnderflowError>(), 19},
      {"XStdRangeError", Throws<XStdRangeError>(), 20},
      {"XUnsupportedFormat", Throws<XUnsupportedFormat>(), 21},
      {"XFormatViolation", Throws<XFormatViolation>(), 22},
      {"XVersionTooOld", Throws<XVersionTooOld>(), 23},
      {"XVersionTooNew", Throws<XVersionTooNew>(), 24},
      {"XRead", Throws<XRead>(), 25},
      {"XWrite", Throws<XWrite>(), 26},
      {"XOutOfSpace", Throws<XOutOfSpace>(), 27},
      {"XOutOfItems", Throws<XOutOfItems>(), 28},
      {"XCreate", Throws<XCreate>(), 29},
      {"XOpen", Throws<XOpen>(), 30},
      {"XClose", Throws<XClose>(), 31},
      {"XDelete", Throws<XDelete>(), 32},
      {"XResolve", Throws<XResolve>(), 33},
      {"XNotFound", Throws<XNotFound>(), 34},
      {"XAlreadyExists", Throws<XAlreadyExists>(), 35},
      {"XPermission", Throws<XPermission>(), 36},
      {"XLocked", Throws<XLocked>(), 37},
      {"XReadOnly", Throws<XReadOnly>(), 38},
      {"XNotReady", Throws<XNotReady>(), 39},
      {"XTimeout", Throws<XTimeout>(), 40},
      {"XAbort", Throws<XAbort>(), 41},
      {"XSilentAbort", Throws<XSilentAbort>(), 42},
      {"XUnitTestFailure", Throws<XUnitTestFailure>(), 43},
  };
}

// Passing the names explicitly lets the plain tests pack application names although nothing is
// registered there.
TTargetTypeNameTable ApplicationNames() { return {NSVorlithTest::kApplicationNames, 12}; }

}  // namespace

TEST(FailureCodeTest, EachClassHasItsCode) {
  for (const TClassCase& c : ClassCases()) {
    EXPECT_EQ(FailureCodeThrownBy(c.fThrow), c.fCode) << c.fName;
  }
  // Starting from another text shows that the null case really writes the message instead of
  // leaving the caller's pointer alone.
  const char* message = "unset";
  EXPECT_EQ(GetFailureCode(nullptr, &message), 5);
  EXPECT_STREQ(message, "");
}

TEST(FailureCodeTest, MessageIsTheWhatText) {
  // The exceptions are named locals so that the message pointer can still be read after the call.
  const XNotFound notFound("no such slice");
  const char* message = nullptr;
  EXPECT_EQ(GetFailureCode(&notFound, &message), 34);
  EXPECT_STREQ(message, "no such slice");
  const XUnitTestFailure failure("check failed");
  EXPECT_EQ(GetFailureCode(&failure, &message), 43);
  EXPECT_STREQ(message, "check failed");
}

TEST(FailureCodeTest, NoClassOfTheFamilyDerivesFromAnother) {
  // An abort given up must not be handled as a stop on request.
  XSilentAbort silent("");
  // Casting from std::exception asks about the runtime type, in the way a handler that caught the
  // base would see it. The two classes also have separate codes, 42 and 41.
  const std::exception& asStd = silent;
  EXPECT_EQ(dynamic_cast<const XAbort*>(&asStd), nullptr);
  XIllegalCallSequence illegal("");
  const std::exception& asStd2 = illegal;
  EXPECT_EQ(dynamic_cast<const XInvariantCorrupt*>(&asStd2), nullptr);
}

// Code 6 comes back as 7, because std::bad_cast has no family class of its own. Code 16 is left
// out of the text check, as XStdBadAlloc is made without a message.
TEST_F(CVorlithTest, ThrowForFailureCodeThrowsTheClassOfEveryCode) {
  const std::uint32_t bodyId = CreateExceptionBody(TExceptionBody());
  for (std::int32_t code = 6; code <= 43; ++code) {
    // The pointer lives inside the loop body, so the exception of one code gives up its reference
    // before the next is thrown. That is why the count is 2 each time rather than growing.
    std::exception_ptr thrown = Capture([&] { ThrowForFailureCode(code, bodyId, "text"); });
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
      EXPECT_EQ(GetFailureCode(&e), code == 6 ? 7 : code) << code;
      if (code != 16) {
        EXPECT_STREQ(e.what(), "text") << code;
      }
      // The thrown exception holds its own reference to the body.
      EXPECT_EQ(Storage().GetRefCount(bodyId), 2) << code;  // ours and the exception's
    }
  }
  // Releasing resets the variable it is given, so a copy that is not const is needed.
  std::uint32_t own = bodyId;
  ReleaseExceptionBody(own);
  EXPECT_EQ(own, kNoExceptionBodyId);
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

// The codes lie just outside both ends of 6 to 43 and far beyond them. 5 means no failure and 44
// ends a result-code table, so neither has a class to throw.
TEST_F(CVorlithTest, ThrowForFailureCodeOutsideTheFamilyThrowsInt5) {
  for (std::int32_t code : {-1, 0, 5, 44, 45, 1000}) {
    try {
      ThrowForFailureCode(code, kNoExceptionBodyId, "");
    } catch (int value) {
      EXPECT_EQ(value, 5) << code;
      // Only the int handler skips the failure report below; another type, or no throw at all,
      // reaches it.
      continue;
    } catch (...) {
    }
    ADD_FAILURE() << "code " << code << " did not throw an int";
  }
}

TEST_F(CVorlithTest, RaisingWithTargetKeepsClassAndEmptyMessage) {
  try {
    // Catching the exact class is part of the check: had the builder changed the class, this
    // handler would not run.
    Raise(XFormatViolation(""), "unicode");
  } catch (const XFormatViolation& e) {
    EXPECT_STREQ(e.what(), "");
    const TExceptionChainEntry entry = GetEffectiveChainEntry(e.GetHeldExceptionBodyId());
    EXPECT_EQ(entry.fFailureCode, 22);
    EXPECT_EQ(EffectiveTarget(e), "unicode");
    EXPECT_TRUE(CExceptionBodyRef(e).HasTargetObjectType(MakeUnicodeTargetType()));
    return;
  }
  FAIL() << "no XFormatViolation";
}

// Passing the caught exception to a new builder appends to its body instead of making a new one.
// The second entry has code 5, because it adds context and names no new failure. Its "disk"
// replaces "unicode" in the effective view, while the chain still holds both entries.
TEST_F(CVorlithTest, RaisingAgainAddsContextToTheSameBody) {
  std::uint32_t firstBody = kNoExceptionBodyId;
  try {
    try {
      Raise(XFormatViolation(""), "unicode");
    } catch (const std::exception& e) {
      // The cast goes sideways from std::exception to the mixin, and throws if the exception does
      // not have it.
      firstBody = dynamic_cast<const CExceptionBodyRefMixin&>(e).GetHeldExceptionBodyId();
      CExceptionBuilder builder{TExceptionBody()};
      builder.SetException(e).SetTargetObjectType(MakeDiskTargetType());
      RaiseException(builder);
    }
  } catch (const XFormatViolation& e) {
    EXPECT_EQ(e.GetHeldExceptionBodyId(), firstBody);
    const std::vector<TExceptionChainEntry> chain = GetExceptionChain(e.GetHeldExceptionBodyId());
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].fFailureCode, 22);
    EXPECT_EQ(chain[1].fFailureCode, 5);
    EXPECT_EQ(EffectiveTarget(e), "disk");
    CExceptionBodyRef ref(e);
    EXPECT_TRUE(ref.HasTargetObjectType("disk"));
    EXPECT_FALSE(ref.HasTargetObjectType("unicode"));
    return;
  } catch (...) {
  }
  FAIL() << "the class was not kept";
}

// The handlers name the wrapper classes, so an exception that kept its standard class would escape
// and fail the test.
TEST_F(CVorlithTest, StandardExceptionsRaiseAsTheirFamilyWrapper) {
  EXPECT_NO_THROW({
    try {
      Raise(std::bad_alloc(), "unicode");
    } catch (const XStdBadAlloc& e) {
      EXPECT_EQ(EffectiveTarget(e), "unicode");
    }
  });
  try {
    Raise(std::range_error("bounds"));
  } catch (const XStdRangeError& e) {
    EXPECT_STREQ(e.what(), "bounds");
    EXPECT_NE(e.GetHeldExceptionBodyId(), kNoExceptionBodyId);
  }
  try {
    Raise(std::exception());
  } catch (const XStdException& e) {
    // The default text of std::exception depends on the standard library, so it is compared with a
    // fresh object rather than a literal.
    EXPECT_STREQ(e.what(), std::exception().what());
  }
}

// The builder's reference must be gone once the exception is in flight. Id 3 is the first one a
// fresh storage gives out. When the pointer goes out of scope, the last reference falls away and
// the body with it.
TEST_F(CVorlithTest, RaisedExceptionLeavesOnlyItsOwnReferences) {
  {
    std::exception_ptr thrown = Capture([] { Raise(XRead(""), "file"); });
    const std::vector<std::uint32_t> ids = Storage().GetBodyIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], 3u);
    EXPECT_EQ(Storage().GetRefCount(3), 1);  // only the exception in flight
  }
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

// Counts the owners one by one: the test's own reference and the original make 2, and two further
// copies make 4. Only references are counted up; the copies carry the same body id.
TEST_F(CVorlithTest, CopiesOfAnExceptionShareTheBody) {
  const std::uint32_t bodyId = CreateExceptionBody(TExceptionBody());
  {
    XNotFound original(bodyId, "");
    EXPECT_EQ(Storage().GetRefCount(bodyId), 2);
    {
      XNotFound first(original);
      XNotFound second(first);
      EXPECT_EQ(Storage().GetRefCount(bodyId), 4);
      EXPECT_EQ(second.GetHeldExceptionBodyId(), bodyId);
    }
    EXPECT_EQ(Storage().GetRefCount(bodyId), 2);

    // Assignment takes the new reference before dropping the old one.
    const std::uint32_t otherId = CreateExceptionBody(TExceptionBody());
    // The body now has two owners. Releasing the test's own reference leaves this exception as the
    // only one, so the assignment below takes the count to 0 and removes the body.
    XNotFound other(otherId, "");
    std::uint32_t own = otherId;
    ReleaseExceptionBody(own);
    other = original;
    EXPECT_EQ(Storage().GetRefCount(bodyId), 3);
    EXPECT_EQ(Storage().GetRefCount(otherId), 0);
    // This is self-assignment through a reference. If the old reference were dropped first, a last
    // owner would lose its body halfway.
    const XNotFound& alias = other;
    other = alias;
    EXPECT_EQ(Storage().GetRefCount(bodyId), 3);
  }
  // The original and the assigned exception are gone, which leaves only the reference from
  // CreateExceptionBody.
  EXPECT_EQ(Storage().GetRefCount(bodyId), 1);
  std::uint32_t own = bodyId;
  ReleaseExceptionBody(own);
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

// A family exception built from a text alone has no body either. Asking about the missing id is
// allowed and gives an empty chain and an entry of code 5.
TEST_F(CVorlithTest, ForeignAndBodilessExceptionsCarryNoBody) {
  EXPECT_EQ(GetExceptionBodyId(std::runtime_error("x")), kNoExceptionBodyId);
  EXPECT_EQ(GetExceptionBodyId(XRead("x")), kNoExceptionBodyId);
  EXPECT_TRUE(GetExceptionChain(kNoExceptionBodyId).empty());
  EXPECT_EQ(GetEffectiveChainEntry(kNoExceptionBodyId).fFailureCode, 5);
}

// Acquiring an exception without a body creates one and fills its first entry from the exception:
// the code from its class, the message from what(), the record from the argument. The caller owns
// the reference and has to release it.
TEST_F(CVorlithTest, AcquiringABodilessExceptionMakesOneEntry) {
  TExceptionBody record;
  std::strcpy(record.fTag, "context");
  std::uint32_t bodyId = AcquireExceptionBody(std::out_of_range("index"), record);
  const std::vector<TExceptionChainEntry> chain = GetExceptionChain(bodyId);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].fFailureCode, 13);
  EXPECT_EQ(chain[0].fMessage, "index");
  EXPECT_TRUE(chain[0].fBody == record);
  EXPECT_TRUE(chain[0].fProperties.empty());
  EXPECT_TRUE(Storage().GetBody(bodyId) == record);
  ReleaseExceptionBody(bodyId);
  EXPECT_TRUE(Storage().GetBodyIds().empty());
  // A foreign exception has no target type, and asking leaves nothing behind.
  EXPECT_FALSE(CExceptionBodyRef(std::runtime_error("x")).HasTargetObjectType("disk"));
  // An empty name does not match a missing target type either.
  EXPECT_FALSE(CExceptionBodyRef(std::runtime_error("x")).HasTargetObjectType(""));
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

TEST_F(CVorlithTest, BuilderWithoutAnyExceptionRaisesACallSequenceFailure) {
  // A builder that was never told what failed names no failure.
  EXPECT_EQ(FailureCodeThrownBy([] { RaiseException(CExceptionBuilder(TExceptionBody())); }), 14);
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

// Properties of different kinds go in through one builder and come out of one entry. The builder's
// calls return the builder, so the order of failure, target and properties is a matter of the
// caller's style.
TEST_F(CVorlithTest, PropertiesOfTheBuilderReachTheEffectiveEntry) {
  try {
    CExceptionBuilder builder{TExceptionBody()};
    builder.SetException(XFormatViolation("bad tag"))
        .SetTargetObjectType(NSCorvane::CopyXmlFormatTargetName())
        .AddProperty(TExceptionProperty(NSCorvane::CopyLineNumberPropertyName().c_str(), 12))
        .AddProperty(TExceptionProperty(NSCorvane::CopyTagMismatchErrorName().c_str(), "item"));
    RaiseException(builder);
  } catch (const XFormatViolation& e) {
    EXPECT_STREQ(e.what(), "bad tag");
    const TExceptionChainEntry entry = GetEffectiveChainEntry(e.GetHeldExceptionBodyId());
    EXPECT_EQ(FindExceptionProperty(entry.fProperties, "line_number"), TExceptionValue(12));
    EXPECT_EQ(FindExceptionProperty(entry.fProperties, "tag_mismatch_error"), TExceptionValue("item"));
    EXPECT_EQ(EffectiveTarget(e), "xml_format");
  }
}

// ---- Merged view of a chain.

namespace {

// Each entry gets an empty record, so chains in the tests differ only in code, properties and
// message.
TExceptionChainEntry Entry(std::int32_t code, std::vector<TExceptionProperty> properties,
                           const char* message = "") {
  return TExceptionChainEntry(TExceptionBody(), code, message, std::move(properties));
}

TExceptionProperty P(const char* name, std::int64_t value) { return TExceptionProperty(name, value); }

// Turns a chain into text so that one comparison covers the groups, their order and their
// properties. An entry of code 22 with a=1 reads "{22 a=1}". Only integers and target names are
// printed; a value of another type leaves just its name and the equals sign.
std::string Describe(const std::vector<TExceptionChainEntry>& chain) {
  std::string text;
  for (const TExceptionChainEntry& entry : chain) {
    text += "{" + std::to_string(entry.fFailureCode);
    if (!entry.fMessage.empty()) text += " '" + entry.fMessage + "'";
    for (const TExceptionProperty& p : entry.fProperties) {
      text += std::string(" ") + p.fName + "=";
      if (p.fValue.GetType() == kExceptionValueInt64) text += std::to_string(p.fValue.GetInt64());
      if (p.fValue.GetType() == kExceptionValueTargetTypeName) text += p.fValue.GetTargetTypeName()->c_str();
    }
    text += "}";
  }
  return text;
}

struct TMergeCase {
  const char* fName;
  std::vector<TExceptionChainEntry> fChain;
  std::string fMerged;
};

}  // namespace

// An entry with a code other than 5 opens a group, and entries of code 5 add their properties to
// the group before them. In the second case b=2 gives way to the later b=3, and c=4 is added, all
// under 22. Context with no failure anywhere gives nothing, but context ahead of a failure stays
// as a group of its own with code 5.
TEST_F(CVorlithTest, MergedChainTable) {
  const std::vector<TMergeCase> cases = {
      {"empty chain", {}, ""},
      {"context later replaces and adds",
       {Entry(22, {P("a", 1), P("b", 2)}), Entry(5, {P("b", 3)}), Entry(5, {P("c", 4)})},
       "{22 a=1 b=3 c=4}"},
      {"a second failure opens a group", {Entry(22, {}), Entry(5, {}), Entry(30, {})}, "{22}{30}"},
      {"context belongs to the failure before it",
       {Entry(22, {P("a", 1)}), Entry(30, {P("a", 2)}, "later"), Entry(5, {P("b", 3)})},
       "{22 a=1}{30 'later' a=2 b=3}"},
      {"a chain of context only", {Entry(5, {P("a", 1)}), Entry(5, {P("b", 2)})}, ""},
      {"properties of one entry merge too", {Entry(25, {P("a", 1), P("b", 2), P("a", 3)})}, "{25 b=2 a=3}"},
      {"leading context group is closed by a failure", {Entry(5, {P("a", 1)}), Entry(34, {})}, "{5 a=1}{34}"},
  };
  for (const TMergeCase& c : cases) {
    std::uint32_t bodyId = CreateExceptionBody(TExceptionBody());
    for (const TExceptionChainEntry& entry : c.fChain) {
      // Appending hands back a reference of its own, which has to be released at once; otherwise
      // the body would survive the loop and fail the last check.
      std::uint32_t shared = AppendExceptionChainEntry(bodyId, entry);
      ReleaseExceptionBody(shared);
    }
    const std::vector<TExceptionChainEntry> merged = GetMergedExceptionChain(bodyId);
    EXPECT_EQ(Describe(merged), c.fMerged) << c.fName;
    // The effective entry is the last merged group, so after two failures the later one counts.
    // With no group it has code 5.
    const TExceptionChainEntry effective = GetEffectiveChainEntry(bodyId);
    if (merged.empty()) {
      EXPECT_EQ(effective.fFailureCode, 5) << c.fName;
    } else {
      EXPECT_EQ(Describe({effective}), Describe({merged.back()})) << c.fName;
    }
    ReleaseExceptionBody(bodyId);
  }
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

// A repeated name keeps its last value and also takes that value's place. From a=1 b=2 a=3 c=4
// b=5, the first a and the first b go, which leaves a=3 c=4 b=5.
TEST(ExceptionPropertiesTest, MergeKeepsLastOfEachNameInOrderOfLastOccurrence) {
  const std::vector<TExceptionProperty> merged =
      MergeExceptionProperties({P("a", 1), P("b", 2), P("a", 3), P("c", 4), P("b", 5)});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_STREQ(merged[0].fName, "a");
  EXPECT_EQ(merged[0].fValue.GetInt64(), 3);
  EXPECT_STREQ(merged[1].fName, "c");
  EXPECT_STREQ(merged[2].fName, "b");
  EXPECT_EQ(merged[2].fValue.GetInt64(), 5);
  EXPECT_TRUE(MergeExceptionProperties({}).empty());
}

// Lookup takes the first match while merging keeps the last, so on an unmerged list with repeated
// names the two disagree. Names are case-sensitive, and a null name finds nothing.
TEST(ExceptionPropertiesTest, FindTakesTheFirstExactName) {
  const std::vector<TExceptionProperty> properties = {P("a", 1), P("A", 2), P("a", 3)};
  EXPECT_EQ(FindExceptionProperty(properties, "a").GetInt64(), 1);
  EXPECT_EQ(FindExceptionProperty(properties, "A").GetInt64(), 2);
  EXPECT_EQ(FindExceptionProperty(properties, "b").GetType(), kExceptionValueNone);
  EXPECT_EQ(FindExceptionProperty(properties, nullptr).GetType(), kExceptionValueNone);
}

// ---- Values and fixed-size records.

TEST(ExceptionValueTest, EqualityTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    const char* fName;
    TExceptionValue fA;
    TExceptionValue fB;
    bool fEqual;
  };
  // Two values are equal only if both type and content agree: the integer 1 differs from 1.0f, and
  // the text "disk" from the target name "disk". Texts are compared by content, whether they came
  // from a literal or a std::string.
  const std::vector<TCase> cases = {
      {"missing values", TExceptionValue(), TExceptionValue(), true},
      {"missing never matches a name", TExceptionValue(), TExceptionValue(TTargetTypeName("")), false},
      {"same integer", TExceptionValue(7), TExceptionValue(std::int64_t{7}), true},
      {"other integer", TExceptionValue(7), TExceptionValue(8), false},
      {"large integer", TExceptionValue(std::int64_t{1} << 40), TExceptionValue(std::int64_t{1} << 40), true},
      {"same float", TExceptionValue(1.5f), TExceptionValue(1.5f), true},
      {"NaN is not equal to itself", TExceptionValue(nan), TExceptionValue(nan), false},
      {"integer is not a float", TExceptionValue(1), TExceptionValue(1.0f), false},
      {"same text", TExceptionValue("disk"), TExceptionValue(std::string("disk")), true},
      {"other text", TExceptionValue("disk"), TExceptionValue("Disk"), false},
      {"text is not a name", TExceptionValue("disk"), TExceptionValue(TTargetTypeName("disk")), false},
      {"same wide text", TExceptionValue(L"w\u00e4"), TExceptionValue(L"w\u00e4"), true},
      {"other wide text", TExceptionValue(L"w"), TExceptionValue(L"x"), false},
      {"same name", TExceptionValue(TTargetTypeName("disk")), TExceptionValue(MakeDiskTargetType()), true},
      {"other name", TExceptionValue(TTargetTypeName("disk")), TExceptionValue(TTargetTypeName("file")),
       false},
  };
  for (const TCase& c : cases) {
    // Checking both orders catches a comparison that looks at the type of one side only.
    EXPECT_EQ(c.fA == c.fB, c.fEqual) << c.fName;
    EXPECT_EQ(c.fB == c.fA, c.fEqual) << c.fName;
  }
}

// The original dies before the copy is read, so a copy that merely shared the pointer would be
// left dangling. Different pointers show that each value has its own text.
TEST(ExceptionValueTest, CopiesOwnTheirPayload) {
  TExceptionValue copy;
  {
    TExceptionValue original(std::string("payload"));
    copy = original;
    TExceptionValue wide(L"wide");
    TExceptionValue wideCopy(wide);
    EXPECT_NE(wideCopy.GetWideString(), wide.GetWideString());
    EXPECT_NE(copy.GetString(), original.GetString());
  }
  EXPECT_STREQ(copy.GetString(), "payload");
  TExceptionValue moved(std::move(copy));
  EXPECT_STREQ(moved.GetString(), "payload");
  // A getter for another type than the one held answers zero or null instead of reading the text
  // as something else.
  EXPECT_EQ(moved.GetInt64(), 0);
  EXPECT_EQ(moved.GetTargetTypeName(), nullptr);
  TExceptionProperty property("target_object_type", TExceptionValue(TTargetTypeName("audio_driver")));
  TExceptionProperty propertyCopy = property;
  // Overwriting the source must leave the earlier copy untouched.
  property = TExceptionProperty();
  EXPECT_STREQ(propertyCopy.GetValue().GetTargetTypeName()->c_str(), "audio_driver");
}

// Each field keeps one character for the terminator: the 65 bytes of a target name hold 64
// characters, and a text of 100 is cut without an error. A null text counts as an empty one.
TEST(FixedRecordsTest, TextsAreCutToTheirFields) {
  const std::string longName(100, 'n');
  EXPECT_EQ(sizeof(TTargetTypeName), 65u);
  EXPECT_EQ(std::strlen(TTargetTypeName(longName.c_str()).c_str()), 64u);
  EXPECT_TRUE(TTargetTypeName(nullptr).IsEmpty());
  EXPECT_EQ(std::strlen(TExceptionProperty(longName.c_str(), 1).GetName()), 71u);
  EXPECT_EQ(std::strlen(TFailureInfo(22, longName.c_str()).GetTargetTypeName()), 67u);
  EXPECT_EQ(std::strlen(TFailureInfo(22, nullptr).GetTargetTypeName()), 0u);
  const TExceptionBody empty;
  EXPECT_STREQ(empty.fTag, "");
  EXPECT_STREQ(empty.fText, "");
  EXPECT_STREQ(empty.fOrigin, "");
  EXPECT_EQ(empty.fValue, 0);
}

TEST(FixedRecordsTest, FixedNameFunctions) {
  const std::vector<std::pair<TTargetTypeName, const char*>> cases = {
      {MakeUnicodeTargetType(), "unicode"},
      {MakeDiskTargetType(), "disk"},
      {MakeDllTargetType(), "dll"},
      {MakeApiTargetType(), "api"},
      {MakeInterfaceTargetType(), "interface"},
      {MakeFileHandleTargetType(), "file_handle"},
      {MakeReferenceTargetType(), "reference"},
      {MakeFileTargetType(), "file"},
      {MakeVolumeTargetType(), "volume"},
      {NSCorvane::CopyShellItemTargetName(), "shell_item"},
      {NSCorvane::CopyXmlFormatTargetName(), "xml_format"},
      {NSCorvane::CopyDllDependantsTargetName(), "dll_dependants"},
      {NSCorvane::CopySealedMediaTargetName(), "sealed_media"},
      {NSCorvane::CopySealedMediaSigTargetName(), "sealed_media_sig"},
      {NSCorvane::CopySealedMediaDataTargetName(), "sealed_media_data"},
      {NSCorvane::CopyTagMismatchErrorName(), "tag_mismatch_error"},
      {NSCorvane::CopyUnsupportedAmpErrorName(), "unsupported_amp_error"},
      {NSCorvane::CopyUnexpectedEndOfFileErrorName(), "unexpected_end_of_file_error"},
      {NSCorvane::CopyUnexpectedCharErrorName(), "unexpected_char_error"},
      {NSCorvane::CopyExpectedCharErrorName(), "expected_char_error"},
      {NSCorvane::CopyXmlFormatTagErrorName(), "xml_format_tag_error"},
      {NSCorvane::CopyLineNumberPropertyName(), "line_number"},
  };
  for (const auto& [name, text] : cases) EXPECT_STREQ(name.c_str(), text);
  TTargetTypeName filled;
  // Some of these functions also come in a form that fills an object or buffer of the caller.
  MakeVolumeTargetType(filled);
  EXPECT_STREQ(filled.c_str(), "volume");
  char propertyName[TExceptionProperty::kNameSize];
  // Filling the buffer first means that a missing terminator would show up as extra characters in
  // the comparison.
  std::memset(propertyName, 'x', sizeof propertyName);
  NSCorvane::CopyLineNumberPropertyName(propertyName);
  EXPECT_STREQ(propertyName, "line_number");
}

// ---- Packed failure codes.

TEST(PackedFailureCodeTest, PackingTable) {
  struct TCase {
    std::int32_t fCode;
    const char* fName;
    bool fWithApplicationNames;
    std::uint32_t fPacked;
  };
  // From the top byte down, a packed code holds the failure code, the name group, the index in the
  // group and the fixed byte 0xBA. Group 1 is the built-in names, group 2 the application's, and
  // group 0 means no name. "undo_step" has index 11 among the application names, so 22 with it
  // gives 0x16020BBA. Unknown names fall back to group 0, which loses the name but keeps the
  // failure code.
  const std::vector<TCase> cases = {
      {22, "disk", true, 0x160106BAu},
      {22, "undo_step", true, 0x16020BBAu},
      {22, "not_a_known_name", true, 0x160000BAu},
      {22, "", true, 0x160000BAu},
      {5, "", true, 0x050000BAu},
      {34, "range", true, 0x220100BAu},
      {43, "directory", true, 0x2B011FBAu},
      {22, "xml_format", true, 0x160200BAu},
      {17, "audio_driver", true, 0x110209BAu},
      {22, "Disk", true, 0x160000BAu},  // exact comparison
      {22, "undo_step", false, 0x160000BAu},
  };
  for (const TCase& c : cases) {
    // With an empty table the application names are unknown, so the last case packs as if it had
    // no name.
    const TTargetTypeNameTable names = c.fWithApplicationNames ? ApplicationNames() : TTargetTypeNameTable{};
    EXPECT_EQ(PackFailureCode(TFailureInfo(c.fCode, c.fName), names), c.fPacked) << c.fCode << " " << c.fName;
  }
}

// A bad index costs only the name: the twelve application names end at index 0x0B, so 0x0C yields
// failure 22 with an empty target.
TEST_F(CVorlithTest, DecodingTable) {
  struct TCase {
    std::uint32_t fPacked;
    std::int32_t fCode;
    const char* fName;
  };
  const std::vector<TCase> cases = {
      {0x160106BAu, 22, "disk"},
      {0x050000BAu, 5, ""},
      {0x16020BBAu, 22, "undo_step"},
      {0x2B011FBAu, 43, "directory"},
      {0x220000BAu, 34, ""},
      // Indices beyond their group give no name rather than reading past the table.
      {0x160120BAu, 22, ""},
      {0x1601FFBAu, 22, ""},
      {0x16020CBAu, 22, ""},
      // A name index in group 0 is ignored.
      {0x160042BAu, 22, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DecodeFailureCode(c.fPacked, ApplicationNames()), TFailureInfo(c.fCode, c.fName))
        << std::hex << c.fPacked;
  }
  // Without application names, index 11 is out of bounds too; the failure code still comes
  // through.
  EXPECT_EQ(DecodeFailureCode(0x16020BBAu, TTargetTypeNameTable{}), TFailureInfo(22, ""));
}

// The legal codes run from 5 to 43, so 0x2C, which is 44, is already refused, as is 4. A group
// above 2 is an error as well, unlike an index that is too large.
TEST_F(CVorlithTest, DecodingIllegalCodesRaisesDomainErrors) {
  const std::vector<std::pair<std::uint32_t, const char*>> cases = {
      {0x2C0000BAu, "Illegal Vorlith failure_code!"},
      {0x040000BAu, "Illegal Vorlith failure_code!"},
      {0x000000BAu, "Illegal Vorlith failure_code!"},
      {0x7F0106BAu, "Illegal Vorlith failure_code!"},
      {0x160300BAu, "Unknown group for target object type!"},
      {0x16FF00BAu, "Unknown group for target object type!"},
  };
  for (const auto& [packed, message] : cases) {
    try {
      DecodeFailureCode(packed, ApplicationNames());
      // Reached only when decoding returns instead of raising.
      ADD_FAILURE() << std::hex << packed << " decoded";
    } catch (const XStdDomainError& e) {
      EXPECT_STREQ(e.what(), message);
      EXPECT_EQ(EffectiveTarget(e), "");
    }
  }
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

TEST_F(CVorlithTest, PackingRoundTripsEveryCodeAndName) {
  std::vector<const char*> names = {""};
  // The loops must bind by reference, because the pointers collected here point into the elements;
  // copies would be gone after each pass.
  for (const TTargetTypeName& name : kTargetObjectTypeNames) names.push_back(name.c_str());
  for (const TTargetTypeName& name : NSVorlithTest::kApplicationNames) names.push_back(name.c_str());
  for (std::int32_t code = 5; code <= 43; ++code) {
    for (const char* name : names) {
      const TFailureInfo info(code, name);
      const std::uint32_t packed = PackFailureCode(info, ApplicationNames());
      // The top bit is clear and the low byte is 0xBA for every combination. TranslateResultCode
      // relies on this pattern to tell a packed code from other numbers.
      EXPECT_EQ(packed & 0x800000FFu, 0xBAu);
      EXPECT_EQ(DecodeFailureCode(packed, ApplicationNames()), info) << code << " " << name;
    }
  }
}

// The default argument takes the names registered at the time of the call, so clearing them in
// between changes the result of the same expression. The name then packs as unknown, in group 0.
TEST_F(CVorlithTest, RegisteredNamesAreTheDefaultForPacking) {
  EXPECT_EQ(PackFailureCode(TFailureInfo(22, "undo_step")), 0x16020BBAu);
  SetApplicationTargetTypeNames(nullptr, 0);
  EXPECT_EQ(PackFailureCode(TFailureInfo(22, "undo_step")), 0x160000BAu);
  EXPECT_EQ(GetApplicationTargetTypeNames().fCount, 0u);
}

// ---- Without an installed storage.

TEST(NoStorageTest, FailuresStillTravelWithoutBodies) {
  // Clearing the storage here keeps the test independent of whatever ran before it.
  SetExceptionBodyStorage(nullptr);
  try {
    GetExceptionBodyStorage();
    ADD_FAILURE() << "no throw";
  } catch (const std::exception& e) {
    // The handler would also accept derived classes, so the exact type is compared.
    EXPECT_EQ(typeid(e), typeid(std::exception));
  }
  // The exception simply has no body; its destruction touches nothing.
  XRead read(std::uint32_t{3}, "message");
  EXPECT_EQ(read.GetHeldExceptionBodyId(), kNoExceptionBodyId);
  std::uint32_t id = 3;
  // The id is reset even though there is no storage to release it in.
  ReleaseExceptionBody(id);
  EXPECT_EQ(id, kNoExceptionBodyId);
  // Raising ends in the plain exception of the missing storage.
  try {
    Raise(XRead(""), "file");
  } catch (const std::exception& e) {
    EXPECT_EQ(typeid(e), typeid(std::exception));
  }
  // A callback scope needs a storage from the start, so its constructor already throws.
  EXPECT_THROW(CExceptionBodyScope scope, std::exception);
  // The empty id is answered without asking for a storage, so this does not throw.
  EXPECT_EQ(GetExceptionChain(kNoExceptionBodyId).size(), 0u);
}
