// The plain records a failure is described with: failure codes, target-object
// type names, property values, the chain entries of an exception body and the
// failure info that result-code translation works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace NSVorlith {

// Failure codes: one per exception class of the family (6 and 7 share one).
inline constexpr std::int32_t kFailureCodeNone = 5;
inline constexpr std::int32_t kFailureCodeUnknownStdException = 6;
inline constexpr std::int32_t kFailureCodeStdException = 7;
inline constexpr std::int32_t kFailureCodeTunneledError = 8;
inline constexpr std::int32_t kFailureCodeLogicError = 9;
inline constexpr std::int32_t kFailureCodeDomainError = 10;
inline constexpr std::int32_t kFailureCodeInvalidArgument = 11;
inline constexpr std::int32_t kFailureCodeLengthError = 12;
inline constexpr std::int32_t kFailureCodeOutOfRange = 13;
inline constexpr std::int32_t kFailureCodeIllegalCallSequence = 14;
inline constexpr std::int32_t kFailureCodeInvariantCorrupt = 15;
inline constexpr std::int32_t kFailureCodeBadAlloc = 16;
inline constexpr std::int32_t kFailureCodeRuntimeError = 17;
inline constexpr std::int32_t kFailureCodeOverflowError = 18;
inline constexpr std::int32_t kFailureCodeUnderflowError = 19;
inline constexpr std::int32_t kFailureCodeRangeError = 20;
inline constexpr std::int32_t kFailureCodeUnsupportedFormat = 21;
inline constexpr std::int32_t kFailureCodeFormatViolation = 22;
inline constexpr std::int32_t kFailureCodeVersionTooOld = 23;
inline constexpr std::int32_t kFailureCodeVersionTooNew = 24;
inline constexpr std::int32_t kFailureCodeRead = 25;
inline constexpr std::int32_t kFailureCodeWrite = 26;
inline constexpr std::int32_t kFailureCodeOutOfSpace = 27;
inline constexpr std::int32_t kFailureCodeOutOfItems = 28;
inline constexpr std::int32_t kFailureCodeCreate = 29;
inline constexpr std::int32_t kFailureCodeOpen = 30;
inline constexpr std::int32_t kFailureCodeClose = 31;
inline constexpr std::int32_t kFailureCodeDelete = 32;
inline constexpr std::int32_t kFailureCodeResolve = 33;
inline constexpr std::int32_t kFailureCodeNotFound = 34;
inline constexpr std::int32_t kFailureCodeAlreadyExists = 35;
inline constexpr std::int32_t kFailureCodePermission = 36;
inline constexpr std::int32_t kFailureCodeLocked = 37;
inline constexpr std::int32_t kFailureCodeReadOnly = 38;
inline constexpr std::int32_t kFailureCodeNotReady = 39;
inline constexpr std::int32_t kFailureCodeTimeout = 40;
inline constexpr std::int32_t kFailureCodeAbort = 41;
inline constexpr std::int32_t kFailureCodeSilentAbort = 42;
inline constexpr std::int32_t kFailureCodeUnitTestFailure = 43;
// Marks the end row of a result-code table.
inline constexpr std::int32_t kFailureCodeEndOfTable = 44;

// Body id that stands for "no body".
inline constexpr std::uint32_t kNoExceptionBodyId = 0xFFFFFFFFu;

// The short name of the kind of object that failed ("disk", "audio_driver").
struct TTargetTypeName {
  static constexpr std::size_t kMaxLength = 64;

  constexpr TTargetTypeName() noexcept = default;
  // Longer names are cut to 64 characters; null gives the empty name.
  constexpr TTargetTypeName(const char* name) noexcept {
    if (name == nullptr) return;
    for (std::size_t i = 0; i < kMaxLength && name[i] != '\0'; ++i) fName[i] = name[i];
  }

  constexpr const char* c_str() const noexcept { return fName; }
  constexpr bool IsEmpty() const noexcept { return fName[0] == '\0'; }

  friend constexpr bool operator==(const TTargetTypeName& a, const TTargetTypeName& b) noexcept {
    for (std::size_t i = 0; i <= kMaxLength; ++i) {
      if (a.fName[i] != b.fName[i]) return false;
      if (a.fName[i] == '\0') return true;
    }
    return true;
  }

  char fName[kMaxLength + 1]{};
};

// Type tags of a property value.
inline constexpr std::int32_t kExceptionValueNone = 20;
inline constexpr std::int32_t kExceptionValueInt64 = 21;
inline constexpr std::int32_t kExceptionValueFloat = 22;
inline constexpr std::int32_t kExceptionValueString = 23;
inline constexpr std::int32_t kExceptionValueWideString = 24;
inline constexpr std::int32_t kExceptionValueTargetTypeName = 25;

// The value of a named property of a chain entry. Owns its text payloads.
class TExceptionValue {
 public:
  TExceptionValue() noexcept = default;
  TExceptionValue(const TTargetTypeName& name);
  TExceptionValue(const std::string& text);
  TExceptionValue(const char* text);
  TExceptionValue(const wchar_t* text);
  TExceptionValue(float value) noexcept;
  template <typename T>
  requires std::is_integral_v<T> TExceptionValue(T value)
  noexcept : fType(kExceptionValueInt64) { fPayload.fInt64 = static_cast<std::int64_t>(value); }

  TExceptionValue(const TExceptionValue& other);
  TExceptionValue(TExceptionValue&& other) noexcept;
  TExceptionValue& operator=(TExceptionValue other) noexcept;
  ~TExceptionValue();

  void Swap(TExceptionValue& other) noexcept;

  std::int32_t GetType() const noexcept { return fType; }
  // Each getter answers its type's payload, and 0 / null for any other type.
  std::int64_t GetInt64() const noexcept;
  float GetFloat() const noexcept;
  const char* GetString() const noexcept;
  const wchar_t* GetWideString() const noexcept;
  const TTargetTypeName* GetTargetTypeName() const noexcept;

  friend bool operator==(const TExceptionValue& a, const TExceptionValue& b) noexcept;

 private:
  union TPayload {
    std::int64_t fInt64;
    float fFloat;
    char* fString;
    wchar_t* fWideString;
    TTargetTypeName* fTargetTypeName;
  };

  std::int32_t fType = kExceptionValueNone;
  TPayload fPayload{0};
};

// One named property of a chain entry ("target_object_type", "line_number").
struct TExceptionProperty {
  static constexpr std::size_t kNameSize = 72;

  TExceptionProperty() noexcept = default;
  // Names longer than 71 characters are cut.
  TExceptionProperty(const char* name, const TExceptionValue& value);

  const char* GetName() const noexcept { return fName; }
  const TExceptionValue& GetValue() const noexcept { return fValue; }

  char fName[kNameSize]{};
  TExceptionValue fValue;
};

// A context record that travels with a body unread; every raise starts from an
// empty one.
struct TExceptionBody {
  TExceptionBody() noexcept = default;
  void Clear() noexcept { *this = TExceptionBody(); }

  friend bool operator==(const TExceptionBody& a, const TExceptionBody& b) noexcept;

  char fTag[65]{};
  char fText[513]{};
  char fOrigin[130]{};
  std::int32_t fValue = 0;
};

// One entry of a body's chain: the first failure, or context added later
// (failure code 5).
struct TExceptionChainEntry {
  TExceptionChainEntry() = default;
  TExceptionChainEntry(const TExceptionBody& body, std::int32_t failureCode, std::string message,
                       std::vector<TExceptionProperty> properties = {});
  TExceptionChainEntry(const TExceptionChainEntry&) = default;
  TExceptionChainEntry(TExceptionChainEntry&&) noexcept = default;
  TExceptionChainEntry& operator=(TExceptionChainEntry other) noexcept;

  void Swap(TExceptionChainEntry& other) noexcept;

  TExceptionBody fBody;
  std::int32_t fFailureCode = kFailureCodeNone;
  std::string fMessage;
  std::vector<TExceptionProperty> fProperties;
};

// A failure code with its target-object type name (empty when none).
struct TFailureInfo {
  static constexpr std::size_t kNameSize = 68;

  TFailureInfo() noexcept = default;
  TFailureInfo(std::int32_t failureCode, const char* targetTypeName = nullptr) noexcept;

  const char* GetTargetTypeName() const noexcept { return fTargetTypeName; }
  friend bool operator==(const TFailureInfo& a, const TFailureInfo& b) noexcept;

  std::int32_t fFailureCode = kFailureCodeNone;
  char fTargetTypeName[kNameSize]{};
};

}  // namespace NSVorlith
