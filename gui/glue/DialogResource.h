// Dialog descriptions read from the XML archive ("objects.xib") inside the
// nib folders of the bundle: a window's size and title and its direct
// controls, each with an id, a kind, a rectangle, a title and style codes.
// Descriptions are cached per resource id for the whole run.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/xml/XMLReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NSCorvane {

class TResourceID;

class TDialogControl {
 public:
  // Control kinds.
  static constexpr std::int32_t kUnknown = 0, kButton = 1, kRadioButton = 2, kLittleArrows = 3,
                                kPopupButton = 4, kGroupBox = 5, kTab = 6, kCheckBox = 7, kStaticText = 8,
                                kEditText = 9, kSlider = 10, kProgressBar = 11, kSeparator = 12, kImage = 13,
                                kIcon = 14, kListView = 15, kScrollBar = 16, kUserPane = 17;

  TDialogControl(std::int32_t controlID, std::int32_t kind, const TRect& bounds, const TUTF16String& title,
                 std::int32_t font, std::int32_t justification, std::int32_t size, std::int32_t variant);

  std::int32_t GetControlID() const noexcept { return fControlID; }
  std::int32_t GetKind() const noexcept { return fKind; }
  const TRect& GetBounds() const noexcept { return fBounds; }
  const TUTF16String& GetTitle() const noexcept { return fTitle; }
  std::int32_t GetFontStyle() const noexcept { return fFont; }
  std::int32_t GetJustification() const noexcept { return fJustification; }
  std::int32_t GetControlSize() const noexcept { return fSize; }
  std::int32_t GetVariant() const noexcept { return fVariant; }

 private:
  std::int32_t fControlID;
  std::int32_t fKind;
  TRect fBounds;
  TUTF16String fTitle;
  std::int32_t fFont;
  std::int32_t fJustification;
  std::int32_t fSize;
  std::int32_t fVariant;
};

class CDialogResource {
 public:
  CDialogResource(const TSize& size, const TUTF16String& title, const std::vector<TDialogControl>& controls);

  const TUTF16String& GetTitle() const noexcept { return fTitle; }
  const TSize& GetWindowSize() const noexcept { return fSize; }
  const std::vector<TDialogControl>& GetControls() const noexcept { return fControls; }
  // A copy of the control with that id; XNotFound with an empty message when none.
  TDialogControl GetControl(std::int32_t controlID) const;

 private:
  TSize fSize;
  TUTF16String fTitle;
  std::vector<TDialogControl> fControls;
};

struct TIntSize {
  std::int32_t fWidth = 0;
  std::int32_t fHeight = 0;
};

// From the cache, else loaded and cached; a failed load caches nothing.
CDialogResource GetDialogResource(const TResourceID& id);
TUTF16String GetDialogTitle(const TResourceID& id);
TIntSize GetDialogSize(const TResourceID& id);

void GetNibAndWindowName(const TResourceID& id, TUTF16String& nibName, TUTF16String& windowName);
CDialogResource LoadDialogResource(const TResourceID& id);
// nibPath: the nib folder that holds objects.xib.
CDialogResource ReadDialogResource(const std::string& nibPath, const TUTF16String& windowName);
void ReadNibWindowElements(const std::string& nibPath, const TUTF16String& windowName,
                           TXMLElementList& elements);
// The window's children from the bytes of an objects.xib.
void ParseNibWindowElements(const char* first, const char* last, const TUTF16String& windowName,
                            TXMLElementList& elements);
CDialogResource ParseDialogResource(const TXMLElementList& windowElements);
std::shared_ptr<CXMLElement> FindNibChild(const TUTF16String& tagName, const TUTF16String& attributeName,
                                          const TUTF16String& attributeValue,
                                          const TXMLElementList& elements);
// "top left bottom right" as four decimal integers; fewer numbers, or a field
// that is no number, raise XUnsupportedFormat.
TRect ParseNibRect(const TUTF16String& text);

}  // namespace NSCorvane
