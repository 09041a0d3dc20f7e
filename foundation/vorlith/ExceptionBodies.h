// Exception bodies: the functions over a body's chain, the builder through
// which every failure of the program is raised, the inspector of a caught
// exception, the target-object type names and the packed failure code.
#pragma once

#include <string>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "foundation/vorlith/Exceptions.h"
#include "foundation/vorlith/FailureRecords.h"

namespace NSVorlith {

// ---- Bodies. A function that returns an id hands one reference to the caller.

// The id carried by an exception of the family, with a new reference;
// kNoExceptionBodyId for an exception without a body or of another family.
std::uint32_t GetExceptionBodyId(const std::exception& exception);
// Releases the reference (failures are swallowed) and sets the id to none.
void ReleaseExceptionBody(std::uint32_t& bodyId) noexcept;
std::uint32_t CreateExceptionBody(const TExceptionBody& body);
// Appends a copy of the entry and answers a shared copy of the id.
std::uint32_t AppendExceptionChainEntry(std::uint32_t bodyId, const TExceptionChainEntry& entry);
// The exception's body; for an exception without one, a new body holding one
// entry of the exception's own failure code and `what` text.
std::uint32_t AcquireExceptionBody(const std::exception& exception, const TExceptionBody& body);

std::vector<TExceptionChainEntry> GetExceptionChain(std::uint32_t bodyId);
// Each failure of the chain with the properties of the context entries that
// follow it merged in (last value of a name wins).
std::vector<TExceptionChainEntry> GetMergedExceptionChain(std::uint32_t bodyId);
// The last merged entry; an entry of code 5 when the chain names no failure.
TExceptionChainEntry GetEffectiveChainEntry(std::uint32_t bodyId);
std::vector<TExceptionProperty> MergeExceptionProperties(const std::vector<TExceptionProperty>& properties);
// The first property of that exact name, or a value of type 20.
TExceptionValue FindExceptionProperty(const std::vector<TExceptionProperty>& properties, const char* name);
TExceptionProperty MakeTargetObjectTypeProperty(const TTargetTypeName& name);

// Throws the class of the body's effective entry with its message and the id.
[[noreturn]] void ThrowForExceptionBody(std::uint32_t bodyId);

inline constexpr const char* kTargetObjectTypePropertyName = "target_object_type";
inline constexpr const char* kErrorCodePropertyName = "error_code";

// ---- Raising.

// A failure under construction. See Vorlith.h for the usual sequence.
class CExceptionBuilder {
 public:
  explicit CExceptionBuilder(const TExceptionBody& body);
  // Starts from a ready entry (used where a failure code, not an exception,
  // says what failed).
  explicit CExceptionBuilder(const TExceptionChainEntry& entry);
  CExceptionBuilder(const CExceptionBuilder&) = delete;
  CExceptionBuilder& operator=(const CExceptionBuilder&) = delete;
  ~CExceptionBuilder();

  // An exception with a body: this builder adds a context entry to that body.
  // One without: the entry takes its failure code and `what` text.
  CExceptionBuilder& SetException(const std::exception& exception);
  CExceptionBuilder& SetTargetObjectType(const TTargetTypeName& name);
  CExceptionBuilder& AddProperty(const TExceptionProperty& property);

  std::uint32_t GetBodyId() const noexcept { return fBodyId; }
  const TExceptionChainEntry& GetEntry() const noexcept { return fEntry; }

 private:
  std::uint32_t fBodyId = kNoExceptionBodyId;
  TExceptionChainEntry fEntry;
};

// Stores the builder's entry in its body (or a new one) and answers the id.
std::uint32_t CommitExceptionBuilder(const CExceptionBuilder& builder);
// Commits the builder and throws the class of the resulting body.
[[noreturn]] void RaiseException(const CExceptionBuilder& builder);

// Raises TException with the message and no more in its body, through the
// builder like every other failure.
template <typename TException>
[[noreturn]] void RaiseWithMessage(const char* message) {
  RaiseException(CExceptionBuilder(TExceptionBody()).SetException(TException(message)));
}
template <typename TException>
[[noreturn]] void RaiseWithMessage(const std::string& message) {
  RaiseWithMessage<TException>(message.c_str());
}

// ---- Inspecting a caught exception.

class CExceptionBodyRef {
 public:
  explicit CExceptionBodyRef(const std::exception& exception);
  CExceptionBodyRef(const CExceptionBodyRef&) = delete;
  CExceptionBodyRef& operator=(const CExceptionBodyRef&) = delete;
  ~CExceptionBodyRef();

  // True when the effective entry's "target_object_type" is that name.
  bool HasTargetObjectType(const TTargetTypeName& name) const;
  std::uint32_t GetBodyId() const noexcept { return fBodyId; }

 private:
  std::uint32_t fBodyId = kNoExceptionBodyId;
};

// ---- Target-object type names.

inline constexpr std::size_t kBuiltInTargetTypeNameCount = 32;
inline constexpr TTargetTypeName kTargetObjectTypeNames[kBuiltInTargetTypeNameCount] = {
    "range",          "length",  "memory",      "format",    "buffer",  "dll",    "disk",
    "volume",         "drive",   "file",        "driver",    "network", "socket", "port",
    "message",        "handle",  "symbol",      "interface", "api",     "thread", "property",
    "authentication", "user",    "password",    "reference", "server",  "item",   "magic",
    "path",           "unicode", "file_handle", "directory"};

struct TTargetTypeNameTable {
  const TTargetTypeName* fFirst = nullptr;
  std::size_t fCount = 0;
};

// Registers the application's names (group 2 of the packed codes); the table
// must outlive every use.
void SetApplicationTargetTypeNames(const TTargetTypeName* first, std::size_t count) noexcept;
TTargetTypeNameTable GetApplicationTargetTypeNames() noexcept;

// Packed failure code: bits 0-7 0xBA, 8-15 name index, 16-23 group (0 none,
// 1 built-in, 2 application), 24-30 failure code.
std::uint32_t PackFailureCode(const TFailureInfo& info,
                              const TTargetTypeNameTable& applicationNames = GetApplicationTargetTypeNames());
// Raises XStdDomainError for a code outside 5..43 or an unknown group. A name
// index beyond its group gives the empty name.
TFailureInfo DecodeFailureCode(
    std::uint32_t packed, const TTargetTypeNameTable& applicationNames = GetApplicationTargetTypeNames());

// Each fixed name comes as a value, or fills a name or a property-name buffer.
#define SNIPORA_VORLITH_FIXED_NAME(Function, Text)                                                          \
  constexpr ::NSVorlith::TTargetTypeName Function() noexcept { return ::NSVorlith::TTargetTypeName(Text); } \
  constexpr void Function(::NSVorlith::TTargetTypeName& name) noexcept {                                    \
    name = ::NSVorlith::TTargetTypeName(Text);                                                              \
  }                                                                                                         \
  constexpr void Function(char(&name)[::NSVorlith::TExceptionProperty::kNameSize]) noexcept {               \
    const ::NSVorlith::TTargetTypeName fixed(Text);                                                         \
    for (std::size_t i = 0; i < ::NSVorlith::TExceptionProperty::kNameSize; ++i)                            \
      name[i] = i <= ::NSVorlith::TTargetTypeName::kMaxLength ? fixed.fName[i] : '\0';                      \
  }

SNIPORA_VORLITH_FIXED_NAME(MakeUnicodeTargetType, "unicode")
SNIPORA_VORLITH_FIXED_NAME(MakeDiskTargetType, "disk")
SNIPORA_VORLITH_FIXED_NAME(MakeDllTargetType, "dll")
SNIPORA_VORLITH_FIXED_NAME(MakeApiTargetType, "api")
SNIPORA_VORLITH_FIXED_NAME(MakeInterfaceTargetType, "interface")
SNIPORA_VORLITH_FIXED_NAME(MakeFileHandleTargetType, "file_handle")
SNIPORA_VORLITH_FIXED_NAME(MakeReferenceTargetType, "reference")
SNIPORA_VORLITH_FIXED_NAME(MakeFileTargetType, "file")
SNIPORA_VORLITH_FIXED_NAME(MakeVolumeTargetType, "volume")

}  // namespace NSVorlith

namespace NSCorvane {
SNIPORA_VORLITH_FIXED_NAME(CopyShellItemTargetName, "shell_item")
SNIPORA_VORLITH_FIXED_NAME(CopyXmlFormatTargetName, "xml_format")
SNIPORA_VORLITH_FIXED_NAME(CopyDllDependantsTargetName, "dll_dependants")
SNIPORA_VORLITH_FIXED_NAME(CopySealedMediaTargetName, "sealed_media")
SNIPORA_VORLITH_FIXED_NAME(CopySealedMediaSigTargetName, "sealed_media_sig")
SNIPORA_VORLITH_FIXED_NAME(CopySealedMediaDataTargetName, "sealed_media_data")
// Property names of the XML reader's failures.
SNIPORA_VORLITH_FIXED_NAME(CopyTagMismatchErrorName, "tag_mismatch_error")
SNIPORA_VORLITH_FIXED_NAME(CopyUnsupportedAmpErrorName, "unsupported_amp_error")
SNIPORA_VORLITH_FIXED_NAME(CopyUnexpectedEndOfFileErrorName, "unexpected_end_of_file_error")
SNIPORA_VORLITH_FIXED_NAME(CopyUnexpectedCharErrorName, "unexpected_char_error")
SNIPORA_VORLITH_FIXED_NAME(CopyExpectedCharErrorName, "expected_char_error")
SNIPORA_VORLITH_FIXED_NAME(CopyXmlFormatTagErrorName, "xml_format_tag_error")
SNIPORA_VORLITH_FIXED_NAME(CopyLineNumberPropertyName, "line_number")
}  // namespace NSCorvane

#undef SNIPORA_VORLITH_FIXED_NAME
