/*
 * Implements copying, ownership and comparison for the failure records. A TExceptionValue is a
 * tagged union: fType says which payload member is live, and the copy constructor, destructor and
 * comparison all switch on it, so a new type that owns memory needs a case in each. Fixed-size
 * name fields are filled through CopyCut, which keeps them terminated for the strcmp comparisons.
 * Assignment takes its argument by value and swaps, leaving the old contents to be freed with the
 * parameter.
 */
#include "foundation/vorlith/FailureRecords.h"

#include <cstring>
#include <cwchar>
#include <utility>

namespace NSVorlith {
namespace {

// The extra element holds the terminator. The caller owns the array and must free it with
// delete[]; text must not be null.
char* DuplicateText(const char* text) {
  const std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

wchar_t* DuplicateWideText(const wchar_t* text) {
  const std::size_t length = std::wcslen(text);
  wchar_t* copy = new wchar_t[length + 1];
  // wmemcpy counts wide characters, not bytes, so the length is not multiplied by sizeof(wchar_t).
  std::wmemcpy(copy, text, length + 1);
  return copy;
}

// N is deduced from the array, so the limit can't drift from the field's size. At most N - 1
// characters are copied and the rest is zeroed: for a 72-byte field, 71 characters and a
// terminator. A null source clears the whole field.
template <std::size_t N>
void CopyCut(char (&destination)[N], const char* source) noexcept {
  std::size_t i = 0;
  for (; source != nullptr && i + 1 < N && source[i] != '\0'; ++i) destination[i] = source[i];
  for (; i < N; ++i) destination[i] = '\0';
}

}  // namespace

TExceptionValue::TExceptionValue(const TTargetTypeName& name) : fType(kExceptionValueTargetTypeName) {
  fPayload.fTargetTypeName = new TTargetTypeName(name);
}

TExceptionValue::TExceptionValue(const std::string& text) : fType(kExceptionValueString) {
  // The length is measured again from c_str(), so a text with an embedded null character is kept
  // only up to it.
  fPayload.fString = DuplicateText(text.c_str());
}

TExceptionValue::TExceptionValue(const char* text) : fType(kExceptionValueString) {
  // Null is stored as an empty text, so a value tagged as a string has a real array behind it,
  // which copying and comparing rely on.
  fPayload.fString = DuplicateText(text != nullptr ? text : "");
}

TExceptionValue::TExceptionValue(const wchar_t* text) : fType(kExceptionValueWideString) {
  fPayload.fWideString = DuplicateWideText(text != nullptr ? text : L"");
}

TExceptionValue::TExceptionValue(float value) noexcept : fType(kExceptionValueFloat) {
  fPayload.fFloat = value;
}

TExceptionValue::TExceptionValue(const TExceptionValue& other) : fType(other.fType) {
  switch (other.fType) {
    case kExceptionValueString: fPayload.fString = DuplicateText(other.fPayload.fString); break;
    case kExceptionValueWideString:
      fPayload.fWideString = DuplicateWideText(other.fPayload.fWideString);
      break;
    case kExceptionValueTargetTypeName:
      fPayload.fTargetTypeName = new TTargetTypeName(*other.fPayload.fTargetTypeName);
      break;
    // Only the payloads without owned memory may be copied as they are. A pointer copied this way
    // would be deleted twice.
    default: fPayload = other.fPayload; break;
  }
}

TExceptionValue::TExceptionValue(TExceptionValue&& other) noexcept
    : fType(other.fType), fPayload(other.fPayload) {
  // The source gives up its payload; with its old tag, its destructor would free the memory now
  // held here.
  other.fType = kExceptionValueNone;
  other.fPayload.fInt64 = 0;
}

// The copy is made before the swap, so a failed allocation leaves this value unchanged, and
// assigning a value to itself works.
TExceptionValue& TExceptionValue::operator=(TExceptionValue other) noexcept {
  Swap(other);
  return *this;
}

TExceptionValue::~TExceptionValue() {
  switch (fType) {
    case kExceptionValueString: delete[] fPayload.fString; break;
    case kExceptionValueWideString: delete[] fPayload.fWideString; break;
    case kExceptionValueTargetTypeName: delete fPayload.fTargetTypeName; break;
    default: break;
  }
}

void TExceptionValue::Swap(TExceptionValue& other) noexcept {
  std::swap(fType, other.fType);
  std::swap(fPayload, other.fPayload);
}

std::int64_t TExceptionValue::GetInt64() const noexcept {
  return fType == kExceptionValueInt64 ? fPayload.fInt64 : 0;
}

float TExceptionValue::GetFloat() const noexcept {
  return fType == kExceptionValueFloat ? fPayload.fFloat : 0.0f;
}

// The pointer remains owned by the value and must not be freed by the caller.
const char* TExceptionValue::GetString() const noexcept {
  return fType == kExceptionValueString ? fPayload.fString : nullptr;
}

const wchar_t* TExceptionValue::GetWideString() const noexcept {
  return fType == kExceptionValueWideString ? fPayload.fWideString : nullptr;
}

const TTargetTypeName* TExceptionValue::GetTargetTypeName() const noexcept {
  return fType == kExceptionValueTargetTypeName ? fPayload.fTargetTypeName : nullptr;
}

// Values of different types are never equal, so the integer 1 differs from the float 1.0. Texts
// compare by content, not by address.
bool operator==(const TExceptionValue& a, const TExceptionValue& b) noexcept {
  if (a.fType != b.fType) return false;
  switch (a.fType) {
    case kExceptionValueNone: return true;
    case kExceptionValueInt64: return a.fPayload.fInt64 == b.fPayload.fInt64;
    case kExceptionValueFloat: return a.fPayload.fFloat == b.fPayload.fFloat;
    case kExceptionValueString: return std::strcmp(a.fPayload.fString, b.fPayload.fString) == 0;
    case kExceptionValueWideString: return std::wcscmp(a.fPayload.fWideString, b.fPayload.fWideString) == 0;
    case kExceptionValueTargetTypeName:
      return std::strcmp(a.fPayload.fTargetTypeName->c_str(), b.fPayload.fTargetTypeName->c_str()) == 0;
    default: return false;
  }
}

TExceptionProperty::TExceptionProperty(const char* name, const TExceptionValue& value) : fValue(value) {
  CopyCut(fName, name);
}

bool operator==(const TExceptionBody& a, const TExceptionBody& b) noexcept {
  return std::strcmp(a.fTag, b.fTag) == 0 && std::strcmp(a.fText, b.fText) == 0 &&
         std::strcmp(a.fOrigin, b.fOrigin) == 0 && a.fValue == b.fValue;
}

TExceptionChainEntry::TExceptionChainEntry(const TExceptionBody& body, std::int32_t failureCode,
                                           std::string message, std::vector<TExceptionProperty> properties)
    : fBody(body),
      fFailureCode(failureCode),
      fMessage(std::move(message)),
      fProperties(std::move(properties)) {}

TExceptionChainEntry& TExceptionChainEntry::operator=(TExceptionChainEntry other) noexcept {
  Swap(other);
  return *this;
}

// The body's arrays are exchanged by copying their bytes, while the message and properties swap
// without copying elements.
void TExceptionChainEntry::Swap(TExceptionChainEntry& other) noexcept {
  std::swap(fBody, other.fBody);
  std::swap(fFailureCode, other.fFailureCode);
  fMessage.swap(other.fMessage);
  fProperties.swap(other.fProperties);
}

TFailureInfo::TFailureInfo(std::int32_t failureCode, const char* targetTypeName) noexcept
    : fFailureCode(failureCode) {
  CopyCut(fTargetTypeName, targetTypeName);
}

// Names were cut to 67 characters when stored, so two longer ones that differ only after that
// compare equal.
bool operator==(const TFailureInfo& a, const TFailureInfo& b) noexcept {
  return a.fFailureCode == b.fFailureCode && std::strcmp(a.fTargetTypeName, b.fTargetTypeName) == 0;
}

}  // namespace NSVorlith
