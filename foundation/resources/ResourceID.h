// Names of the resources the program shows or loads (alert and string
// texts, menus, dialogs in nib files, bitmaps), and the bitmap references
// that the image cache and the skin key by. Plain values, made in large
// numbers by static initialisers; main thread only.
#pragma once

#include "foundation/corvane/TextPackage.h"

#include <cstdint>
#include <string>

namespace NSCorvane {

// The kind of file a resource lives in: a four-character code and one
// extension (".txt") or several joined by ";" (".mid;.midi").
class TFileType {
 public:
  // Code 0, no extensions: the file type of the empty resource id.
  TFileType() = default;
  // The type name only documents the call site; it is not kept.
  TFileType(const TUTF16String& typeName, std::uint32_t code, const TUTF16String& extensions);

  std::uint32_t GetCode() const noexcept { return fCode; }
  const TUTF16String& GetExtensions() const noexcept { return fExtensions; }

  // Equal when the codes are equal and the extension lists are equal unit
  // by unit (so letter case counts).
  friend bool operator==(const TFileType& a, const TFileType& b) noexcept {
    return a.fCode == b.fCode && a.fExtensions == b.fExtensions;
  }
  // By code as an unsigned number, then by extension list, so that the
  // order agrees with equality.
  friend bool operator<(const TFileType& a, const TFileType& b) noexcept;

 private:
  std::uint32_t fCode = 0;
  TUTF16String fExtensions;
};

// Locates one resource. Which fields count depends on the kind; fields a
// kind does not use always hold their fixed values (group -666, number 666,
// empty names), which is why equality may compare every field.
class TResourceID {
 public:
  static constexpr std::uint32_t kEmpty = 79;
  static constexpr std::uint32_t kFileTypeAndGroup = 80;
  static constexpr std::uint32_t kNumbered = 81;
  static constexpr std::uint32_t kNamedFile = 82;
  static constexpr std::uint32_t kNibWindow = 84;

  static constexpr std::int16_t kNoGroup = -666;
  static constexpr std::uint16_t kNoNumber = 666;

  TResourceID();
  TResourceID(const TFileType& fileType, std::int16_t group);
  TResourceID(const TFileType& fileType, std::int16_t group, std::uint16_t number);
  TResourceID(const TFileType& fileType, const TUTF16String& containerName, const TUTF16String& secondName);
  // A window inside a nib; the number is 0.
  TResourceID(const TFileType& fileType, const TUTF16String& nibName, const TUTF16String& windowName,
              const TUTF16String& secondName);

  std::uint32_t GetKind() const noexcept { return fKind; }
  bool IsEmpty() const noexcept { return fKind == kEmpty; }
  // Kinds 80 and 81: the shell finds these by group and number.
  bool IsNumbered() const noexcept { return fKind == kFileTypeAndGroup || fKind == kNumbered; }
  // Kinds 82 to 84: files in the bundle and windows in a nib.
  bool IsNamed() const noexcept { return fKind >= kNamedFile && fKind <= kNibWindow; }
  bool IsNibWindow() const noexcept { return fKind == kNibWindow; }

  const TFileType& GetFileType() const noexcept { return fFileType; }
  std::int16_t GetGroup() const noexcept { return fGroup; }
  const TUTF16String& GetContainerName() const noexcept { return fContainerName; }
  const TUTF16String& GetSecondName() const noexcept { return fSecondName; }
  std::uint16_t GetNumber() const noexcept { return fNumber; }
  const TUTF16String& GetItemName() const noexcept { return fItemName; }

  friend bool operator==(const TResourceID& a, const TResourceID& b) noexcept;
  // A strict total order that agrees with equality; see ResourceID.cpp.
  friend bool operator<(const TResourceID& a, const TResourceID& b) noexcept;

 private:
  std::uint32_t fKind;
  TFileType fFileType;
  std::int16_t fGroup;
  TUTF16String fContainerName;
  TUTF16String fSecondName;
  std::uint16_t fNumber;
  TUTF16String fItemName;
};

// Makers of the standard ids. Texts and menus are looked up by group and
// number; dialogs by nib name (without ".nib") and dialog name.
TResourceID MakeAlertResourceID(std::int16_t group, std::uint16_t number);
TResourceID MakeStringResourceID(std::int16_t group, std::uint16_t number);
TResourceID MakeMenuResourceID(std::int16_t group, std::uint16_t number);
TResourceID MakeDialogResourceID(const TUTF16String& nibName, const TUTF16String& dialogName);

TFileType GetPNGFileType();

// A reference to a bitmap. Every bitmap id gets an index from the registry
// when it is made: equal resource ids share one index, so a cache keyed by
// the index loads each image once.
class TBitmapID {
 public:
  static constexpr std::uint32_t kEmpty = 79;
  static constexpr std::uint32_t kResourceBased = 80;
  static constexpr std::uint32_t kNumbered = 81;
  static constexpr std::int32_t kNoNumber = 666;

  // The empty bitmap id; its index is -1.
  TBitmapID();
  // The image is the resource that the id names.
  explicit TBitmapID(const TResourceID& resourceID);
  TBitmapID(const TBitmapID&) = default;
  TBitmapID& operator=(const TBitmapID&) = default;

  std::uint32_t GetKind() const noexcept { return fKind; }
  bool IsEmpty() const noexcept { return fKind == kEmpty; }
  bool IsResourceBased() const noexcept { return fKind == kResourceBased; }
  std::int32_t GetIndex() const noexcept { return fIndex; }
  const TResourceID& GetResourceID() const noexcept { return fResourceID; }
  std::int32_t GetNumber() const noexcept { return fNumber; }
  std::int64_t GetWord() const noexcept { return fWord; }

 private:
  friend TBitmapID MakeNumberedBitmapID(std::int32_t number);
  struct TNumberedTag {};
  TBitmapID(TNumberedTag, std::int32_t number);

  std::uint32_t fKind;
  std::int32_t fIndex;
  TResourceID fResourceID;
  std::int32_t fNumber;
  std::int64_t fWord;
};

// A bitmap known by a number alone; its index has bit 31 set.
TBitmapID MakeNumberedBitmapID(std::int32_t number);

// The registry: resource-based ids answer their position among the distinct
// resource ids seen so far, numbered ids their position among the distinct
// numbers with bit 31 set, every other kind -1. Lists only grow.
std::int32_t InternIndex(const TBitmapID& bitmapID);

// A PNG in the bundle, by file name and second name.
TBitmapID MakePNGBitmapID(const TUTF16String& name, const TUTF16String& secondName);
// The name must be ASCII; a byte of 0x80 or more raises XFormatViolation
// ("unicode") and registers nothing.
TBitmapID MakePNGBitmapID(const std::string& name);

}  // namespace NSCorvane
