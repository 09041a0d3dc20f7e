/*
 * Turns failures into reference-counted bodies kept in the installed storage, and turns bodies
 * back into thrown exceptions. A body carries a chain in the order of appending: an entry with a
 * failure code opens a failure, and the kFailureCodeNone entries after it add properties to it.
 * Raising goes from a builder through CommitExceptionBuilder, which stores the entry, to
 * ThrowForExceptionBody, which merges the chain and throws for its last failure. Creating or
 * reading a body needs a storage set beforehand. A separate part converts between failure
 * information and a packed 32-bit code, with the help of a process-wide table of application
 * names.
 */
#include "foundation/vorlith/ExceptionBodies.h"

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "foundation/vorlith/ExceptionBodyStorage.h"
#include "foundation/vorlith/HeldExceptionBodyId.h"

namespace NSVorlith {
namespace {

std::atomic<const TTargetTypeName*> gApplicationNames{nullptr};
std::atomic<std::size_t> gApplicationNameCount{0};

}  // namespace

// The added reference belongs to the caller, who must give it back through ReleaseExceptionBody.
std::uint32_t GetExceptionBodyId(const std::exception& exception) {
  const auto* mixin = dynamic_cast<const NSVorlithDetails::CExceptionBodyRefMixin*>(&exception);
  if (mixin == nullptr) return kNoExceptionBodyId;
  const std::uint32_t bodyId = mixin->GetHeldExceptionBodyId();
  if (bodyId == kNoExceptionBodyId) return kNoExceptionBodyId;
  GetExceptionBodyStorage().AddRef(bodyId);
  return bodyId;
}

void ReleaseExceptionBody(std::uint32_t& bodyId) noexcept {
  if (bodyId != kNoExceptionBodyId) {
    // Destructors call this, and GetExceptionBodyStorage throws when no storage is set; an
    // exception leaving a noexcept function would end the process.
    try {
      GetExceptionBodyStorage().Release(bodyId);
    } catch (...) {
    }
  }
  // Cleared even when the release failed, so a second call with the same variable does nothing.
  bodyId = kNoExceptionBodyId;
}

std::uint32_t CreateExceptionBody(const TExceptionBody& body) {
  return GetExceptionBodyStorage().CreateBody(body);
}

std::uint32_t AppendExceptionChainEntry(std::uint32_t bodyId, const TExceptionChainEntry& entry) {
  IExceptionBodyStorage& storage = GetExceptionBodyStorage();
  storage.AppendChainEntry(bodyId, entry);
  // The caller's reference comes on top of the one behind the argument: during a raise, the
  // builder and the holder of the committed id each give back their own.
  storage.AddRef(bodyId);
  return bodyId;
}

std::uint32_t AcquireExceptionBody(const std::exception& exception, const TExceptionBody& body) {
  const std::uint32_t carried = GetExceptionBodyId(exception);
  if (carried != kNoExceptionBodyId) return carried;
  // The holder keeps the new reference until Take hands it to the caller, so the steps in between
  // may throw without leaving the body behind.
  NSVorlithDetails::CHeldExceptionBodyId created(CreateExceptionBody(body));
  const char* message = "";
  const std::int32_t failureCode = GetFailureCode(&exception, &message);
  GetExceptionBodyStorage().AppendChainEntry(created.Get(), TExceptionChainEntry(body, failureCode, message));
  return created.Take();
}

std::vector<TExceptionChainEntry> GetExceptionChain(std::uint32_t bodyId) {
  std::vector<TExceptionChainEntry> chain;
  if (bodyId == kNoExceptionBodyId) return chain;
  IExceptionBodyStorage& storage = GetExceptionBodyStorage();
  const std::size_t length = storage.GetChainLength(bodyId);
  chain.reserve(length);
  for (std::size_t i = 0; i < length; ++i) chain.push_back(storage.GetChainEntry(bodyId, i));
  return chain;
}

// A repeated name drops its earlier value and takes its place at the end: a=1, b=2, a=3 becomes
// b=2, a=3.
std::vector<TExceptionProperty> MergeExceptionProperties(const std::vector<TExceptionProperty>& properties) {
  std::vector<TExceptionProperty> merged;
  for (const TExceptionProperty& property : properties) {
    for (auto it = merged.begin(); it != merged.end(); ++it) {
      if (std::strcmp(it->fName, property.fName) == 0) {
        merged.erase(it);
        // One match is enough, since merged never holds a name twice; the loop must also stop
        // because erase invalidates the iterator.
        break;
      }
    }
    merged.push_back(property);
  }
  return merged;
}

// Context entries give only their properties; their message and body are dropped. With code 5 as
// kFailureCodeNone, the chain 7 {a=1}, 5 {a=2}, 9 {b=3} yields 7 {a=2} and 9 {b=3}: a is collected
// twice in the open group and reduced when 9 closes it.
std::vector<TExceptionChainEntry> GetMergedExceptionChain(std::uint32_t bodyId) {
  std::vector<TExceptionChainEntry> chain = GetExceptionChain(bodyId);
  std::vector<TExceptionChainEntry> merged;
  if (chain.empty()) return merged;
  TExceptionChainEntry group = std::move(chain.front());
  // Leaves the group moved-from, so it has to be assigned anew before further use.
  auto emit = [&merged](TExceptionChainEntry& open) {
    open.fProperties = MergeExceptionProperties(open.fProperties);
    merged.push_back(std::move(open));
  };
  for (std::size_t i = 1; i < chain.size(); ++i) {
    TExceptionChainEntry& entry = chain[i];
    if (entry.fFailureCode == kFailureCodeNone) {
      group.fProperties.insert(group.fProperties.end(), entry.fProperties.begin(), entry.fProperties.end());
    } else {
      emit(group);
      group = std::move(entry);
    }
  }
  // A chain of context entries alone yields nothing, which GetEffectiveChainEntry answers with a
  // default entry.
  if (group.fFailureCode != kFailureCodeNone) emit(group);
  return merged;
}

TExceptionChainEntry GetEffectiveChainEntry(std::uint32_t bodyId) {
  std::vector<TExceptionChainEntry> merged = GetMergedExceptionChain(bodyId);
  if (merged.empty()) return TExceptionChainEntry();
  return std::move(merged.back());
}

// Takes the first match, so in a list that was not merged the oldest value of a name is found, not
// the latest.
TExceptionValue FindExceptionProperty(const std::vector<TExceptionProperty>& properties, const char* name) {
  if (name == nullptr) return TExceptionValue();
  for (const TExceptionProperty& property : properties) {
    if (std::strcmp(property.fName, name) == 0) return property.fValue;
  }
  return TExceptionValue();
}

TExceptionProperty MakeTargetObjectTypeProperty(const TTargetTypeName& name) {
  return TExceptionProperty(kTargetObjectTypePropertyName, TExceptionValue(name));
}

void ThrowForExceptionBody(std::uint32_t bodyId) {
  const TExceptionChainEntry entry = GetEffectiveChainEntry(bodyId);
  // A body that names no failure comes only from a builder that was never
  // told what failed: a misuse, which must still surface as an exception of
  // the family rather than as the int that code 5 would throw.
  if (entry.fFailureCode == kFailureCodeNone) throw XIllegalCallSequence(bodyId, entry.fMessage);
  ThrowForFailureCode(entry.fFailureCode, bodyId, entry.fMessage.c_str());
}

// Starts as a context entry; without a SetException that supplies a failure code, it adds
// properties to a body but names no failure.
CExceptionBuilder::CExceptionBuilder(const TExceptionBody& body)
    : fEntry(body, kFailureCodeNone, std::string()) {}

CExceptionBuilder::CExceptionBuilder(const TExceptionChainEntry& entry) : fEntry(entry) {}

CExceptionBuilder::~CExceptionBuilder() { ReleaseExceptionBody(fBodyId); }

CExceptionBuilder& CExceptionBuilder::SetException(const std::exception& exception) {
  // The new reference is taken before the old one is released, so a body that both the exception
  // and this builder refer to cannot drop to zero in between.
  const std::uint32_t carried = GetExceptionBodyId(exception);
  ReleaseExceptionBody(fBodyId);
  fBodyId = carried;
  if (carried == kNoExceptionBodyId) {
    const char* message = "";
    const std::int32_t failureCode = GetFailureCode(&exception, &message);
    // Replaces the whole entry except its body record, so properties added earlier are lost; call
    // SetException before SetTargetObjectType and AddProperty. An exception with a body leaves the
    // entry as it is.
    fEntry = TExceptionChainEntry(fEntry.fBody, failureCode, message);
  }
  return *this;
}

CExceptionBuilder& CExceptionBuilder::SetTargetObjectType(const TTargetTypeName& name) {
  fEntry.fProperties.push_back(MakeTargetObjectTypeProperty(name));
  return *this;
}

CExceptionBuilder& CExceptionBuilder::AddProperty(const TExceptionProperty& property) {
  fEntry.fProperties.push_back(property);
  return *this;
}

// The builder stays unchanged and keeps its own reference. Committing twice appends the entry
// twice, or makes two bodies when the builder has none.
std::uint32_t CommitExceptionBuilder(const CExceptionBuilder& builder) {
  if (builder.GetBodyId() != kNoExceptionBodyId)
    return AppendExceptionChainEntry(builder.GetBodyId(), builder.GetEntry());
  NSVorlithDetails::CHeldExceptionBodyId created(CreateExceptionBody(builder.GetEntry().fBody));
  GetExceptionBodyStorage().AppendChainEntry(created.Get(), builder.GetEntry());
  return created.Take();
}

void RaiseException(const CExceptionBuilder& builder) {
  NSVorlithDetails::CHeldExceptionBodyId committed(CommitExceptionBuilder(builder));
  ThrowForExceptionBody(committed.Get());
}

CExceptionBodyRef::CExceptionBodyRef(const std::exception& exception)
    : fBodyId(AcquireExceptionBody(exception, TExceptionBody())) {}

CExceptionBodyRef::~CExceptionBodyRef() { ReleaseExceptionBody(fBodyId); }

// Looks at the last failure of the chain only; a type set on an earlier failure is not seen.
bool CExceptionBodyRef::HasTargetObjectType(const TTargetTypeName& name) const {
  const TExceptionChainEntry entry = GetEffectiveChainEntry(fBodyId);
  return FindExceptionProperty(entry.fProperties, kTargetObjectTypePropertyName) == TExceptionValue(name);
}

void SetApplicationTargetTypeNames(const TTargetTypeName* first, std::size_t count) noexcept {
  gApplicationNameCount.store(0);
  gApplicationNames.store(first);
  // A null table counts as empty whatever count says.
  gApplicationNameCount.store(first != nullptr ? count : 0);
}

TTargetTypeNameTable GetApplicationTargetTypeNames() noexcept {
  TTargetTypeNameTable table;
  table.fFirst = gApplicationNames.load();
  table.fCount = table.fFirst != nullptr ? gApplicationNameCount.load() : 0;
  return table;
}

// Code 7 with the name "memory", built-in index 2, packs to 0x070102BA. A name found in neither
// table packs as group 0, so decoding cannot bring it back.
std::uint32_t PackFailureCode(const TFailureInfo& info, const TTargetTypeNameTable& applicationNames) {
  std::uint32_t group = 0;
  std::uint32_t index = 0;
  const TTargetTypeName name(info.GetTargetTypeName());
  if (!name.IsEmpty()) {
    // The built-in names are searched first and win over an application name of the same text;
    // setting group ends the search.
    for (std::size_t i = 0; i < kBuiltInTargetTypeNameCount && group == 0; ++i) {
      if (kTargetObjectTypeNames[i] == name) {
        group = 1;
        index = static_cast<std::uint32_t>(i);
      }
    }
    // Only 256 indices fit into the packed code.
    for (std::size_t i = 0;
         group == 0 && applicationNames.fFirst != nullptr && i < applicationNames.fCount && i < 256; ++i) {
      if (applicationNames.fFirst[i] == name) {
        group = 2;
        index = static_cast<std::uint32_t>(i);
      }
    }
  }
  // Seven bits are kept, which leaves bit 31 of the packed value clear.
  const std::uint32_t code = static_cast<std::uint32_t>(info.fFailureCode) & 0x7Fu;
  return (code << 24) | (group << 16) | (index << 8) | 0xBAu;
}

namespace {

[[noreturn]] void RaiseDomainError(const char* message) {
  CExceptionBuilder builder{TExceptionBody()};
  builder.SetException(std::domain_error(message));
  RaiseException(builder);
}

}  // namespace

TFailureInfo DecodeFailureCode(std::uint32_t packed, const TTargetTypeNameTable& applicationNames) {
  const auto code = static_cast<std::int32_t>((packed >> 24) & 0x7Fu);
  // Both ends of the range are accepted. A packed value of 0 has code 0 and therefore raises.
  if (code < kFailureCodeNone || code > kFailureCodeUnitTestFailure)
    RaiseDomainError("Illegal Vorlith failure_code!");
  const std::uint32_t group = (packed >> 16) & 0xFFu;
  const std::uint32_t index = (packed >> 8) & 0xFFu;
  switch (group) {
    // The index byte is ignored here, since group 0 has no name to look up.
    case 0: return TFailureInfo(code);
    case 1:
      return TFailureInfo(code,
                          index < kBuiltInTargetTypeNameCount ? kTargetObjectTypeNames[index].c_str() : "");
    case 2:
      return TFailureInfo(code, applicationNames.fFirst != nullptr && index < applicationNames.fCount
                                    ? applicationNames.fFirst[index].c_str()
                                    : "");
    default: RaiseDomainError("Unknown group for target object type!");
  }
}

}  // namespace NSVorlith
