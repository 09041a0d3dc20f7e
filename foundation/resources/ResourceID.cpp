#include "foundation/resources/ResourceID.h"

#include <algorithm>
#include <vector>

namespace NSCorvane {

namespace {

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
  return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
         (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

TUTF16String Widen(const char* ascii) {
  TUTF16String text;
  for (; *ascii != '\0'; ++ascii) text.push_back(static_cast<char16_t>(*ascii));
  return text;
}

// Units compared as unsigned numbers; a proper prefix comes first.
int CompareUnits(const TUTF16String& a, const TUTF16String& b) noexcept {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto ua = static_cast<std::uint16_t>(a[i]);
    const auto ub = static_cast<std::uint16_t>(b[i]);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <class T>
int CompareNumbers(T a, T b) noexcept {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareFileTypes(const TFileType& a, const TFileType& b) noexcept {
  if (int c = CompareNumbers(a.GetCode(), b.GetCode())) return c;
  return CompareUnits(a.GetExtensions(), b.GetExtensions());
}

// The empty id first, then the numbered kinds, then the named ones.
int KindClass(std::uint32_t kind) noexcept {
  if (kind == TResourceID::kEmpty) return 0;
  if (kind == TResourceID::kFileTypeAndGroup || kind == TResourceID::kNumbered) return 1;
  return 2;
}

const TFileType& AlertFileType() {
  static const TFileType type(Widen("SALR"), FourCC('S', 'A', 'L', 'R'), Widen(".txt"));
  return type;
}

const TFileType& StringFileType() {
  static const TFileType type(Widen("SSTR"), FourCC('S', 'S', 'T', 'R'), Widen(".txt"));
  return type;
}

const TFileType& MenuFileType() {
  static const TFileType type(Widen("SMNU"), FourCC('S', 'M', 'N', 'U'), Widen(".txt"));
  return type;
}

const TFileType& DialogFileType() {
  static const TFileType type(Widen("DLOG"), FourCC('D', 'L', 'O', 'G'), Widen(".nib"));
  return type;
}

const TFileType& PNGFileType() {
  static const TFileType type(Widen("PNGF"), FourCC('P', 'N', 'G', ' '), Widen(".png"));
  return type;
}

}  // namespace

// --- TFileType ---

TFileType::TFileType(const TUTF16String& /*typeName*/, std::uint32_t code, const TUTF16String& extensions)
    : fCode(code), fExtensions(extensions) {}

bool operator<(const TFileType& a, const TFileType& b) noexcept { return CompareFileTypes(a, b) < 0; }

// --- TResourceID ---

TResourceID::TResourceID() : TResourceID(TFileType(), kNoGroup) { fKind = kEmpty; }

TResourceID::TResourceID(const TFileType& fileType, std::int16_t group)
    : fKind(kFileTypeAndGroup), fFileType(fileType), fGroup(group), fNumber(kNoNumber) {}

TResourceID::TResourceID(const TFileType& fileType, std::int16_t group, std::uint16_t number)
    : fKind(kNumbered), fFileType(fileType), fGroup(group), fNumber(number) {}

TResourceID::TResourceID(const TFileType& fileType, const TUTF16String& containerName,
                         const TUTF16String& secondName)
    : fKind(kNamedFile),
      fFileType(fileType),
      fGroup(kNoGroup),
      fContainerName(containerName),
      fSecondName(secondName),
      fNumber(kNoNumber) {}

TResourceID::TResourceID(const TFileType& fileType, const TUTF16String& nibName,
                         const TUTF16String& windowName, const TUTF16String& secondName)
    : fKind(kNibWindow),
      fFileType(fileType),
      fGroup(kNoGroup),
      fContainerName(nibName),
      fSecondName(secondName),
      fNumber(0),
      fItemName(windowName) {}

bool operator==(const TResourceID& a, const TResourceID& b) noexcept {
  return a.fKind == b.fKind && a.fFileType == b.fFileType && a.fGroup == b.fGroup &&
         a.fContainerName == b.fContainerName && a.fSecondName == b.fSecondName && a.fNumber == b.fNumber &&
         a.fItemName == b.fItemName;
}

// Resource ids key ordered maps (the dialog-description cache, the menu
// cache, the text tables), so the order must be strict and must call two
// ids equivalent only when they are equal. The ids are compared field by
// field, in this order, the first difference deciding:
//   1. kind class: the empty id, then numbered (80, 81), then named (82, 84);
//   2. file type: code as an unsigned number, then the extension list;
//   3. group (signed);
//   4. container name, 5. item name (units as unsigned numbers, a proper
//      prefix first);
//   6. kind, 7. number, 8. second name.
// Ids that used to be ordered (numbered ids by type, group and number; named
// ids by type, container and item name) keep their places, because the
// fields compared earlier hold fixed values within each of those sets.
// Ids that used to count as equivalent without being equal are now told
// apart by the later fields: a kind-80 id sorts before the kind-81 ids of
// its group, a kind-82 id before a nib window of the same container, and
// named files of one container are ordered by their second names. Every
// lookup uses an id equal to the stored key, so each still finds its entry.
bool operator<(const TResourceID& a, const TResourceID& b) noexcept {
  if (int c = CompareNumbers(KindClass(a.fKind), KindClass(b.fKind))) return c < 0;
  if (int c = CompareFileTypes(a.fFileType, b.fFileType)) return c < 0;
  if (int c = CompareNumbers(a.fGroup, b.fGroup)) return c < 0;
  if (int c = CompareUnits(a.fContainerName, b.fContainerName)) return c < 0;
  if (int c = CompareUnits(a.fItemName, b.fItemName)) return c < 0;
  if (int c = CompareNumbers(a.fKind, b.fKind)) return c < 0;
  if (int c = CompareNumbers(a.fNumber, b.fNumber)) return c < 0;
  return CompareUnits(a.fSecondName, b.fSecondName) < 0;
}

TResourceID MakeAlertResourceID(std::int16_t group, std::uint16_t number) {
  return TResourceID(AlertFileType(), group, number);
}

TResourceID MakeStringResourceID(std::int16_t group, std::uint16_t number) {
  return TResourceID(StringFileType(), group, number);
}

TResourceID MakeMenuResourceID(std::int16_t group, std::uint16_t number) {
  return TResourceID(MenuFileType(), group, number);
}

TResourceID MakeDialogResourceID(const TUTF16String& nibName, const TUTF16String& dialogName) {
  return TResourceID(DialogFileType(), nibName, dialogName, TUTF16String());
}

TFileType GetPNGFileType() { return PNGFileType(); }

// --- TBitmapID ---

TBitmapID::TBitmapID() : fKind(kEmpty), fIndex(-1), fNumber(kNoNumber), fWord(666) {
  fIndex = InternIndex(*this);
}

TBitmapID::TBitmapID(const TResourceID& resourceID)
    : fKind(kResourceBased), fIndex(-1), fResourceID(resourceID), fNumber(kNoNumber), fWord(666) {
  fIndex = InternIndex(*this);
}

TBitmapID::TBitmapID(TNumberedTag, std::int32_t number)
    : fKind(kNumbered), fIndex(-1), fNumber(number), fWord(666) {
  fIndex = InternIndex(*this);
}

TBitmapID MakeNumberedBitmapID(std::int32_t number) { return TBitmapID(TBitmapID::TNumberedTag(), number); }

std::int32_t InternIndex(const TBitmapID& bitmapID) {
  constexpr std::uint32_t kNumberedBit = 0x80000000u;
  if (bitmapID.GetKind() == TBitmapID::kResourceBased) {
    static std::vector<TResourceID> resourceIDs;
    const auto found = std::find(resourceIDs.begin(), resourceIDs.end(), bitmapID.GetResourceID());
    const auto position = static_cast<std::uint32_t>(found - resourceIDs.begin());
    if (found == resourceIDs.end()) resourceIDs.push_back(bitmapID.GetResourceID());
    return static_cast<std::int32_t>(position);
  }
  if (bitmapID.GetKind() == TBitmapID::kNumbered) {
    static std::vector<std::int32_t> numbers;
    const auto found = std::find(numbers.begin(), numbers.end(), bitmapID.GetNumber());
    const auto position = static_cast<std::uint32_t>(found - numbers.begin());
    if (found == numbers.end()) numbers.push_back(bitmapID.GetNumber());
    return static_cast<std::int32_t>(position | kNumberedBit);
  }
  return -1;
}

TBitmapID MakePNGBitmapID(const TUTF16String& name, const TUTF16String& secondName) {
  return TBitmapID(TResourceID(PNGFileType(), name, secondName));
}

TBitmapID MakePNGBitmapID(const std::string& name) {
  return MakePNGBitmapID(NSTextPackageUtils::ASCIIToUTF16(name, 0), TUTF16String());
}

}  // namespace NSCorvane
