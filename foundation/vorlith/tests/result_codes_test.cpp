/*
 * Checks the translation between framework result codes and failure exceptions in both directions,
 * for seven frameworks that differ only in the functions, range and table they plug in. Each
 * framework becomes one TFramework record; RaisedBy feeds it a code and records the exception that
 * comes out, while AnsweredFor throws something and records the code that comes back. The
 * table-driven tests pin single rows, and the round-trip test chains the two helpers. Further
 * tests cover table ends, operating system statuses and translation with no current exception. The
 * last test removes the exception body storage and checks that callbacks still answer codes.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/vorlith/tests/VorlithTestSupport.h"

using namespace NSVorlith;
using NSVorlith::NSVorlithDetails::XTunneledError;
using NSVorlithTest::CVorlithTest;
using NSVorlithTest::EffectiveTarget;
using NSVorlithTest::Raise;

namespace {

// One framework's translation as the program reaches it.
struct TFramework {
  const char* fName;
  std::function<void(std::int32_t)> fThrow;         // raises (or returns for success)
  std::function<std::int32_t()> fTranslateCurrent;  // inside a catch handler
  // Range that holds the codes with no table row of their own, such as packed and tunneled ones.
  // The record keeps only a pointer, so the range must outlive it.
  const TResultCodeRange* fRange;
  // Rows pairing a failure code and optional target name with a result code. There is no length:
  // the row whose failure code is kFailureCodeEndOfTable ends the table.
  const TResultCodeEntry* fTable;
  // Answered when nothing was thrown; it must equal the result code in the end row of fTable.
  std::int32_t fSuccess;
};

// Lets a translator that takes a std::exception serve as a callback without arguments. The bare
// rethrow recovers the exception being handled, so this must run inside a catch handler; with no
// current exception the rethrow would end the program. Anything not derived from std::exception
// cannot be passed to translate and answers unknown instead: a thrown int gives 1002 for LumWave
// and 740 for LumPng.
std::int32_t TranslateCurrentWith(std::int32_t (*translate)(const std::exception&), std::int32_t unknown) {
  try {
    throw;
  } catch (const std::exception& e) {
    return translate(e);
  } catch (...) {
    return unknown;
  }
}

// Same rethrow technique for frameworks tested through the general translator with their own range
// and table. There is no catch-all here, so a thrown int would leave this function; the cases for
// LumStore and LumRaster therefore throw exception objects.
std::int32_t TranslateCurrentGeneric(const TResultCodeRange& range, const TResultCodeEntry* table) {
  try {
    throw;
  } catch (const std::exception& e) {
    return TranslateExceptionToResultCode(e, range, table, TExceptionBody());
  }
}

// Builds one record per framework and evens out their interfaces. LumAudioPort, LumControls and
// LumRaster are reached through functions that raise, so their lambdas filter the success code
// first; for the other four the ThrowIf function itself decides what counts as success. The range
// getters must return references to lasting objects, because their addresses are stored.
std::vector<TFramework> Frameworks() {
  return {
      {"LumAudioPort",
       [](std::int32_t code) {
         if (code != NSLumAudioPortUtils::kLumAudioPortSuccess)
           NSLumAudioPortUtils::ThrowLumAudioPortError(code, TExceptionBody());
       },
       [] { return NSLumAudioPortUtils::TranslateExceptionToLumAudioPortCode(TExceptionBody()); },
       &NSLumAudioPortUtils::GetLumAudioPortResultRange(), NSLumAudioPortUtils::GetLumAudioPortResultTable(),
       991},
      {"LumStore", [](std::int32_t code) { NSLumStoreSupport::ThrowIfLumStoreError(code, TExceptionBody()); },
       [] {
         return TranslateCurrentGeneric(NSLumStoreSupport::GetLumStoreResultRange(),
                                        NSLumStoreSupport::GetLumStoreResultTable());
       },
       &NSLumStoreSupport::GetLumStoreResultRange(), NSLumStoreSupport::GetLumStoreResultTable(), 5000},
      {"LumControls",
       [](std::int32_t code) {
         if (code != NSLumControlsUtils::kLumControlsSuccess)
           NSLumControlsUtils::ThrowLumControlsError(code, TExceptionBody());
       },
       [] { return NSLumControlsUtils::TranslateExceptionToLumControlsCode(TExceptionBody()); },
       &NSLumControlsUtils::GetLumControlsResultRange(), NSLumControlsUtils::GetLumControlsResultTable(),
       12000},
      {"LumWave", [](std::int32_t code) { NSLumWaveUtils::ThrowIfLumWaveError(code); },
       [] { return TranslateCurrentWith(NSLumWaveUtils::TranslateExceptionToLumWaveCode, 1002); },
       &NSLumWaveUtils::GetLumWaveResultRange(), NSLumWaveUtils::GetLumWaveResultTable(), 991},
      {"LumAiff", [](std::int32_t code) { NSLumAiffUtils::ThrowIfLumAiffError(code); },
       [] { return TranslateCurrentWith(NSLumAiffUtils::TranslateExceptionToLumAiffCode, 1002); },
       &NSLumAiffUtils::GetLumAiffResultRange(), NSLumAiffUtils::GetLumAiffResultTable(), 991},
      {"LumPng", [](std::int32_t code) { ThrowIfLumPngError(code); },
       [] { return TranslateCurrentWith(TranslateExceptionToLumPngCode, 740); }, &GetLumPngResultRange(),
       GetLumPngResultTable(), 730},
      {"LumRaster",
       [](std::int32_t code) {
         if (code != NSCorvane::kLumRasterSuccess) NSCorvane::ThrowLumRasterError(code, TExceptionBody());
       },
       [] {
         return TranslateCurrentGeneric(NSCorvane::GetLumRasterResultRange(),
                                        NSCorvane::GetLumRasterResultTable());
       },
       &NSCorvane::GetLumRasterResultRange(), NSCorvane::GetLumRasterResultTable(), 991},
  };
}

// Finds a record by name in a list built on first use. The list is static, so the returned
// reference stays valid across tests.
const TFramework& Framework(const char* name) {
  static const std::vector<TFramework> frameworks = Frameworks();
  for (const TFramework& framework : frameworks) {
    // Converting to std::string compares the characters; comparing the two char pointers would
    // compare addresses.
    if (std::string(framework.fName) == name) return framework;
  }
  // A misspelled name in a case fails its test here instead of silently skipping the check.
  throw std::invalid_argument(name);
}

// What a framework code raises: failure code, target type and message.
struct TRaised {
  std::int32_t fCode = 0;  // 0: nothing raised
  std::string fTarget;
  std::string fMessage;
};

// Runs a result code through the framework and records the outcome. A normal return leaves the
// defaults, so a success code yields failure code 0 with empty target and message.
TRaised RaisedBy(const TFramework& framework, std::int32_t resultCode) {
  TRaised raised;
  try {
    framework.fThrow(resultCode);
  } catch (const std::exception& e) {
    raised.fCode = GetFailureCode(&e);
    raised.fTarget = EffectiveTarget(e);
    raised.fMessage = e.what();
  } catch (...) {
    // Something other than a std::exception was thrown. No case expects -1, so this shows up as a
    // mismatch.
    raised.fCode = -1;
  }
  return raised;
}

// The code a callback of the framework answers for what f throws.
std::int32_t AnsweredFor(const TFramework& framework, const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    // Must stay inside the handler, since the translators read the exception currently being
    // handled.
    return framework.fTranslateCurrent();
  }
  return framework.fSuccess;
}

// Builds a packed result code from the start of a range and an offset. The bytes of the offset
// are, from the top, failure code, target group, number within the group, and the marker 0xBA. For
// example 0x220106BA is failure 34 (0x22) with group 1, number 6, which is "disk"; from 100000
// this gives 570592602. The sum is unsigned, so an offset with the top bit set does not overflow a
// signed addition but comes out as a negative code.
std::int32_t P(std::uint32_t first, std::uint32_t packed) {
  return static_cast<std::int32_t>(first + packed);
}

}  // namespace

TEST_F(CVorlithTest, FrameworkCodesRaiseTheirExceptions) {
  struct TCase {
    const char* fFramework;
    std::int32_t fResult;
    std::int32_t fCode;
    const char* fTarget;
  };
  // Several codes may raise the same failure, as 5019 and 5020 both raise 34. Failure 7 is the
  // fallback for codes without a meaning. The start of the range matters: 0x160106BA added to
  // 100000 means nothing to LumRaster, because measured from 1003 the offset is 0x1602896F, whose
  // low byte is not 0xBA.
  const std::vector<TCase> cases = {
      // Success returns.
      {"LumStore", 5000, 0, ""},
      {"LumWave", 991, 0, ""},
      {"LumAiff", 991, 0, ""},
      {"LumPng", 730, 0, ""},
      // LumAudioPort
      {"LumAudioPort", 992, 16, ""},
      {"LumAudioPort", 993, 11, ""},
      {"LumAudioPort", 994, 15, ""},
      {"LumAudioPort", 995, 14, ""},
      {"LumAudioPort", 996, 9, ""},
      {"LumAudioPort", 997, 7, ""},
      {"LumAudioPort", 998, 30, "audio_driver"},
      {"LumAudioPort", 999, 34, "audio_driver"},
      {"LumAudioPort", 1000, 25, ""},
      {"LumAudioPort", 1001, 26, ""},
      {"LumAudioPort", 1002, 22, ""},
      {"LumAudioPort", 1003, 27, "disk"},
      {"LumAudioPort", 1004, 17, ""},
      {"LumAudioPort", 1005, 39, "audio_driver"},
      {"LumAudioPort", 1006, 7, ""},
      // LumStore
      {"LumStore", 5001, 16, ""},
      {"LumStore", 5002, 11, ""},
      {"LumStore", 5003, 15, ""},
      {"LumStore", 5004, 14, ""},
      {"LumStore", 5005, 9, ""},
      {"LumStore", 5006, 27, "disk"},
      {"LumStore", 5007, 29, ""},
      {"LumStore", 5008, 7, ""},
      {"LumStore", 5009, 7, ""},
      {"LumStore", 5010, 37, ""},
      {"LumStore", 5011, 39, ""},
      {"LumStore", 5012, 36, ""},
      {"LumStore", 5013, 25, ""},
      {"LumStore", 5014, 26, ""},
      {"LumStore", 5015, 22, ""},
      {"LumStore", 5016, 21, ""},
      {"LumStore", 5017, 33, ""},
      {"LumStore", 5018, 33, "reference"},
      {"LumStore", 5019, 34, ""},
      {"LumStore", 5020, 34, ""},
      {"LumStore", 5021, 28, "file_handle"},
      {"LumStore", 5022, 20, "file_handle"},
      {"LumStore", 5023, 17, ""},
      {"LumStore", P(100000, 0x220106BA), 34, "disk"},
      // LumControls
      {"LumControls", 12001, 16, ""},
      {"LumControls", 12002, 11, ""},
      {"LumControls", 12003, 14, ""},
      {"LumControls", 12004, 9, ""},
      {"LumControls", 12005, 22, ""},
      {"LumControls", 12006, 21, ""},
      {"LumControls", 12007, 17, ""},
      {"LumControls", 12008, 15, ""},
      {"LumControls", 12009, 21, "interface"},
      {"LumControls", 12010, 7, ""},
      // LumWave and LumAiff
      {"LumWave", 992, 16, ""},
      {"LumWave", 996, 9, ""},
      {"LumWave", 997, 25, ""},
      {"LumWave", 998, 26, ""},
      {"LumWave", 999, 22, ""},
      {"LumWave", 1000, 27, "disk"},
      {"LumWave", 1001, 21, ""},
      {"LumWave", 1002, 17, ""},
      {"LumWave", 1003, 7, ""},
      {"LumAiff", 997, 25, ""},
      {"LumAiff", 1000, 27, "disk"},
      {"LumAiff", 1002, 17, ""},
      // LumPng
      {"LumPng", 731, 16, ""},
      {"LumPng", 732, 22, ""},
      {"LumPng", 733, 21, ""},
      {"LumPng", 734, 25, ""},
      {"LumPng", 735, 26, ""},
      {"LumPng", 736, 11, ""},
      {"LumPng", 737, 15, ""},
      {"LumPng", 738, 14, ""},
      {"LumPng", 739, 9, ""},
      {"LumPng", 740, 17, ""},
      {"LumPng", 741, 7, ""},
      // LumRaster's range starts at 1003.
      {"LumRaster", 992, 16, ""},
      {"LumRaster", 997, 21, ""},
      {"LumRaster", 1002, 17, ""},
      {"LumRaster", P(1003, 0x160106BA), 22, "disk"},
      {"LumRaster", 1003, 7, ""},
      {"LumRaster", P(100000, 0x160106BA), 7, ""},
      // Packed codes through the range.
      {"LumAudioPort", P(100000, 0x16020BBA), 22, "undo_step"},
      {"LumControls", P(100000, 0x1B0107BA), 27, "volume"},
      {"LumWave", P(100000, 0x290000BA), 41, ""},
      {"LumPng", P(100000, 0x2A0109BA), 42, "file"},
      // A packed code of 5 means nothing.
      {"LumStore", P(100000, 0x050000BA), 7, ""},
      // Low byte other than 0xBA, codes below the range, negative codes, and
      // offsets with the top bit set mean nothing.
      {"LumStore", P(100000, 0x160106BB), 7, ""},
      {"LumStore", 99999, 7, ""},
      {"LumStore", -1, 7, ""},
      {"LumStore", -5006, 7, ""},
      {"LumStore", P(100000, 0x800000BA), 7, ""},
      {"LumStore", 0, 7, ""},
      {"LumWave", 100000, 7, ""},
  };
  for (const TCase& c : cases) {
    const TRaised raised = RaisedBy(Framework(c.fFramework), c.fResult);
    EXPECT_EQ(raised.fCode, c.fCode) << c.fFramework << " " << c.fResult;
    EXPECT_EQ(raised.fTarget, c.fTarget) << c.fFramework << " " << c.fResult;
    // Failure 7 carries the library's own std::exception text, which varies between platforms, so
    // it is compared with a fresh object. Failure 16 is what std::bad_alloc maps to; its text is
    // also up to the library and is not checked. The remaining failures carry an empty message.
    if (c.fCode == 7) {
      EXPECT_EQ(raised.fMessage, std::exception().what()) << c.fFramework << " " << c.fResult;
    } else if (c.fCode != 0 && c.fCode != 16) {
      EXPECT_EQ(raised.fMessage, "") << c.fFramework << " " << c.fResult;
    }
  }
  // Once the exceptions have been handled, none of their bodies may remain in the storage.
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

TEST_F(CVorlithTest, IllegalPackedCodesRaiseDomainErrors) {
  // These offsets have the right low byte but contents that cannot be unpacked, so they raise
  // failure 10 instead of the fallback 7. 0x2C is 44, one above the highest code used in the round
  // trip below, and 0x00 is no failure at all. The third has a valid failure, 22, but names group
  // 3, while the known names used here lie in groups 1 and 2.
  const std::vector<std::pair<std::int32_t, const char*>> cases = {
      {P(100000, 0x2C0000BA), "Illegal Vorlith failure_code!"},
      {P(100000, 0x000000BA), "Illegal Vorlith failure_code!"},
      {P(100000, 0x160300BA), "Unknown group for target object type!"},
  };
  for (const auto& [code, message] : cases) {
    const TRaised raised = RaisedBy(Framework("LumStore"), code);
    EXPECT_EQ(raised.fCode, 10) << code;
    EXPECT_EQ(raised.fMessage, message) << code;
    EXPECT_EQ(raised.fTarget, "") << code;
  }
}

TEST_F(CVorlithTest, ExceptionsTurnIntoFrameworkCodes) {
  struct TCase {
    const char* fFramework;
    std::function<void()> fThrow;
    std::int32_t fResult;
    const char* fName;
  };
  // A row naming the target wins over a nameless row for the same failure: in LumControls
  // "interface" gives 12009, while "api" or no name gives 12006. If only a row for another name
  // exists, the answer is packed: LumAudioPort has 27 for "disk" alone, so "volume" becomes
  // 0x1B0107BA above 100000. A name without a number is dropped, leaving zero in the group and
  // name bytes. A tunneled error adds its own code to the start of the range, so 7 gives 100007,
  // and a missing code counts as 0.
  const std::vector<TCase> cases = {
      {"LumStore", [] { Raise(XOutOfSpace(""), "disk"); }, 5006, "out of space on disk"},
      {"LumAudioPort", [] { Raise(XOutOfSpace(""), "disk"); }, 1003, "out of space on disk"},
      {"LumWave", [] { Raise(XOutOfSpace(""), "disk"); }, 1000, "out of space on disk"},
      {"LumStore", [] { Raise(XOutOfSpace(""), "volume"); }, 5006, "nameless row takes any name"},
      {"LumAudioPort", [] { Raise(XOutOfSpace(""), "volume"); }, P(100000, 0x1B0107BA), "named row only"},
      {"LumControls", [] { Raise(XUnsupportedFormat(""), "interface"); }, 12009, "interface"},
      {"LumControls", [] { Raise(XUnsupportedFormat("")); }, 12006, "no name"},
      {"LumControls", [] { Raise(XUnsupportedFormat(""), "api"); }, 12006, "api"},
      {"LumControls",
       [] {
         RaiseException(CExceptionBuilder(TExceptionBody())
                            .SetException(XTunneledError(""))
                            .AddProperty(TExceptionProperty("error_code", 7)));
       },
       100007, "tunneled code"},
      {"LumControls", [] { Raise(XTunneledError("")); }, 100000, "tunneled without a code"},
      {"LumAudioPort", [] { Raise(NSVorlithDetails::XStdRuntimeError(""), "audio_driver"); }, 1004,
       "shadowed row"},
      {"LumAudioPort", [] { Raise(XOpen(""), "audio_driver"); }, 998, "open driver"},
      {"LumAudioPort", [] { Raise(XNotFound(""), "disk"); }, P(100000, 0x220106BA), "name of no row"},
      {"LumAudioPort", [] { Raise(XNotFound(""), "help_window"); }, P(100000, 0x220205BA),
       "application name"},
      {"LumAudioPort", [] { Raise(XNotFound(""), "no_such_name"); }, P(100000, 0x220000BA),
       "unknown name dropped"},
      {"LumControls", [] { throw std::runtime_error("plain"); }, 12007, "standard runtime error"},
      {"LumControls", [] { throw 3; }, 12007, "int"},
      {"LumAudioPort", [] { throw 3; }, 1004, "int"},
      {"LumControls", [] { throw std::bad_alloc(); }, 12001, "memory"},
      {"LumPng", [] { throw std::bad_alloc(); }, 731, "memory"},
      {"LumPng", [] { Raise(XRead("")); }, 734, "read"},
      {"LumPng", [] { Raise(XNotFound(""), "file"); }, P(100000, 0x220109BA), "packed"},
      {"LumPng", [] { throw 3; }, 740, "int"},
      {"LumWave", [] { throw XAbort("user pressed stop"); }, P(100000, 0x290000BA), "abort without a body"},
      {"LumAiff", [] { throw 3; }, 1002, "int"},
      {"LumRaster", [] { Raise(XFormatViolation(""), "disk"); }, P(1003, 0x160106BA), "packed from 1003"},
      {"LumStore", [] { throw std::logic_error(""); }, 5005, "logic"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(AnsweredFor(Framework(c.fFramework), c.fThrow), c.fResult) << c.fFramework << ": " << c.fName;
  }
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

TEST_F(CVorlithTest, EveryFailureCodeSurvivesTheWayThroughEachFramework) {
  // XTunneledError is left out: it carries a code of its own, not a failure.
  for (const TFramework& framework : Frameworks()) {
    // Covers the codes from 6 to 43 with no target and with three names. Each failure is raised,
    // turned into a result code by the framework, and raised again from that code.
    for (std::int32_t code = 6; code <= 43; ++code) {
      if (code == kFailureCodeTunneledError) continue;
      for (const char* target : {"", "disk", "audio_driver", "qlp_file"}) {
        const std::int32_t result = AnsweredFor(framework, [&] {
          const TExceptionChainEntry entry(TExceptionBody(), code, "",
                                           {MakeTargetObjectTypeProperty(target)});
          RaiseException(CExceptionBuilder(entry));
        });
        const TRaised raised = RaisedBy(framework, result);
        // Failure 6 comes back as the fallback 7; the other codes must return unchanged whether
        // they travelled through a table row or packed.
        EXPECT_EQ(raised.fCode, code == 6 ? 7 : code) << framework.fName << " " << code << " " << target;
        // A name survives when no row of that code answers for it.
        std::int32_t rowCode = 0;
        // With no matching row the code was packed and keeps the name. A matching row may replace
        // it: LumStore answers 5006 for failure 27 on "audio_driver", and 5006 raises 27 on
        // "disk".
        if (!FindResultCodeForFailure(TFailureInfo(code, target), framework.fTable, rowCode)) {
          EXPECT_EQ(raised.fTarget, target) << framework.fName << " " << code << " " << target;
        }
      }
    }
  }
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

TEST(ResultCodeLookupTest, TablesEndWithTheirSuccessCode) {
  for (const TFramework& framework : Frameworks()) {
    // Walks to the end row, which holds the success code in place of a failure's result code.
    const TResultCodeEntry* row = framework.fTable;
    while (row->fFailureCode != kFailureCodeEndOfTable) ++row;
    EXPECT_EQ(row->fResultCode, framework.fSuccess) << framework.fName;
    // The lookup must stop before matching the end row, otherwise success would be reported as a
    // failure.
    EXPECT_EQ(FindResultCodeEntry(framework.fSuccess, framework.fTable), TFailureInfo()) << framework.fName;
    EXPECT_EQ(framework.fRange->fEnd, 0xFFFFFFFFu) << framework.fName;
  }
  // A null table is allowed and acts as an empty one: lookups find nothing, and failure 27 on
  // "disk" goes straight to its packed form.
  EXPECT_EQ(FindResultCodeEntry(5006, nullptr), TFailureInfo());
  std::int32_t code = 0;
  EXPECT_FALSE(FindResultCodeForFailure(TFailureInfo(27, "disk"), nullptr, code));
  EXPECT_EQ(FailureToResultCode(TFailureInfo(27, "disk"), {100000, 0xFFFFFFFF}, nullptr, {}),
            P(100000, 0x1B0106BA));
}

// With no exception being handled these translators give the same answer as for a thrown int,
// 12007 and 1004. The rethrowing helpers above could not be called this way.
TEST_F(CVorlithTest, TranslatingOutsideAHandlerAnswersTheUnknownCode) {
  EXPECT_EQ(NSLumControlsUtils::TranslateExceptionToLumControlsCode(TExceptionBody()), 12007);
  EXPECT_EQ(NSLumAudioPortUtils::TranslateExceptionToLumAudioPortCode(TExceptionBody()), 1004);
}

TEST_F(CVorlithTest, OperatingSystemStatusTable) {
  struct TCase {
    std::int32_t fStatus;
    std::int32_t fCode;
    const char* fTarget;
    const char* fMessage;
  };
  const char* plain = std::exception().what();
  // Neighbouring values pin the edges of groups: -44 to -47 raise 37 while -48 falls back to 7,
  // and -25130 to -25136 raise 17 while -25129 and -25137 do not. The sign matters too, as
  // positive 25 has a row of its own. Zero returns without raising.
  const std::vector<TCase> cases = {
      {0, 0, "", ""},
      {-34, 27, "disk", ""},
      {-35, 34, "volume", ""},
      {-43, 34, "file", ""},
      {-44, 37, "", ""},
      {-45, 37, "", ""},
      {-46, 37, "", ""},
      {-47, 37, "", ""},
      {-48, 7, "", plain},
      {-50, 7, "", plain},
      {-108, 16, "", ""},
      {-120, 34, "file", ""},
      {-192, 34, "", ""},
      {-193, 34, "file", ""},
      {-199, 25, "", ""},
      {-1401, 34, "file", ""},
      {-2809, 16, "", ""},
      {-2810, 16, "", ""},
      {-3211, 16, "", ""},
      {-5000, 36, "", ""},
      {-6988, 16, "", ""},
      {-25129, 7, "", plain},
      {-25130, 17, "", "pasteboard error"},
      {-25133, 17, "", "pasteboard error"},
      {-25136, 17, "", "pasteboard error"},
      {-25137, 7, "", plain},
      {-60006, 41, "", ""},
      {25, 16, "", ""},
      {1, 7, "", plain},
  };
  for (const TCase& c : cases) {
    TRaised raised;
    try {
      NSCorvane::ThrowIfOSError(c.fStatus);
    } catch (const std::exception& e) {
      raised.fCode = GetFailureCode(&e);
      raised.fTarget = EffectiveTarget(e);
      raised.fMessage = e.what();
    }
    EXPECT_EQ(raised.fCode, c.fCode) << c.fStatus;
    EXPECT_EQ(raised.fTarget, c.fTarget) << c.fStatus;
    // The message of failure 16 is left to the standard library, so the empty text in those rows
    // is not compared.
    if (c.fCode != 16) {
      EXPECT_EQ(raised.fMessage, c.fMessage) << c.fStatus;
    }
  }
}

TEST(ResultCodesWithoutStorageTest, CallbacksStillAnswerACode) {
  // From here on exceptions have no place to keep a body. Those below are therefore thrown
  // directly, and their codes must follow from the exception type alone: XOutOfSpace is 27 (0x1B)
  // without a target, packed because LumControls has no row for it, and XRead still finds row 997
  // in LumWave.
  SetExceptionBodyStorage(nullptr);
  const TFramework& controls = Framework("LumControls");
  EXPECT_EQ(AnsweredFor(controls, [] { throw XOutOfSpace(""); }), P(100000, 0x1B0000BA));
  EXPECT_EQ(AnsweredFor(controls, [] { throw std::bad_alloc(); }), 12001);
  EXPECT_EQ(AnsweredFor(controls, [] { throw 1; }), 12007);
  EXPECT_EQ(AnsweredFor(Framework("LumWave"), [] { throw XRead(""); }), 997);
  // Raising needs the storage; without it the plain exception says so.
  EXPECT_EQ(NSVorlithTest::FailureCodeThrownBy([] { NSLumWaveUtils::ThrowIfLumWaveError(997); }), 7);
}
