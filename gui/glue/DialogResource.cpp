/*
 * Reads dialog layouts out of nib archives and answers them as values. A resource id is turned
 * into a nib name and a window name, the nib is located in the bundle, its objects.xib is parsed,
 * and the window's elements are found by way of the name table. From these the frame, title and
 * controls are read. GetDialogResource keeps the results in a cache that the title and size
 * queries share. Missing windows and malformed archives are raised as exceptions.
 */
#include "gui/glue/DialogResource.h"

#include "foundation/corvane/files/CodeModule.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/resources/ResourceID.h"
#include "foundation/vorlith/Vorlith.h"

#include <map>
#include <memory>

namespace NSCorvane {

namespace {

// The names the reader looks for, made once.
const TUTF16String kAllObjects = u"allObjects";
const TUTF16String kNameTable = u"nameTable";
const TUTF16String kString = u"string";
const TUTF16String kObject = u"object";
const TUTF16String kArray = u"array";
const TUTF16String kDictionary = u"dictionary";
const TUTF16String kName = u"name";
const TUTF16String kId = u"id";
const TUTF16String kInt = u"int";
const TUTF16String kBoolean = u"boolean";

[[noreturn]] void RaiseUnsupported(const char* message) {
  NSVorlith::RaiseWithMessage<NSVorlith::XUnsupportedFormat>(message);
}

[[noreturn]] void RaiseNotFound(const char* message) {
  NSVorlith::RaiseWithMessage<NSVorlith::XNotFound>(message);
}

[[noreturn]] void RaiseOutOfRange() {
  NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdOutOfRange>("");
}

std::shared_ptr<CXMLElement> FindNamed(const TUTF16String& tag, const TUTF16String& name,
                                       const TXMLElementList& elements) {
  return FindNibChild(tag, kName, name, elements);
}

// An integer value of the archive; none when the element is absent.
bool ReadInt(const TUTF16String& name, const TXMLElementList& elements, std::int64_t& value) {
  const auto element = FindNamed(kInt, name, elements);
  // An absent element leaves value untouched, so what the caller stored beforehand serves as the
  // default. Text that is no integer raises.
  if (!element) return false;
  if (!NSTextPackageUtils::ParseInt64(element->GetText(), value)) RaiseUnsupported("bad number in nib");
  return true;
}

// Several styles share a font, such as 4 and 107 for 1. Unlisted styles give 0, among them -1,
// which ParseDialogResource uses when no style is stored.
std::int32_t FontFromStyle(std::int64_t style) {
  switch (style) {
    case 4:
    case 107: return 1;
    case 1:
    case -2: return 2;
    case 2:
    case -3: return 3;
    case 7:
    case 109:
    case -5: return 4;
    default: return 0;
  }
}

// The mapping does not keep the order: 0 gives 1 and 2 gives 0. A control without a stored size
// counts as 0 and therefore gets 1.
std::int32_t SizeFromControlSize(std::int64_t size) {
  switch (size) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    case 3: return 3;
    default: return 4;
  }
}

std::int32_t JustificationFrom(std::int64_t value) { return value == -1 ? 2 : value == 1 ? 1 : 0; }

// Plain, bevel and round buttons share kind 1 and differ in variant: 0 for plain, 1 or 2 for
// bevel, 3 or 4 for round. Other kinds have variant 0. A class that is not listed gets kind 0 and
// raises nothing, so its control still appears in the dialog.
void KindFromClass(const CXMLElement& control, const TXMLElementList& children, std::int32_t& kind,
                   std::int32_t& variant) {
  TUTF16String className;
  for (const auto& attribute : control.GetAttributes())
    if (attribute->GetName() == u"class") {
      className = attribute->GetValue();
      break;
    }
  variant = 0;
  struct TKind {
    const char16_t* name;
    std::int32_t kind;
  };
  static const TKind kKinds[] = {
      {u"IBCarbonButton", 1},      {u"IBCarbonRadioButton", 2},  {u"IBCarbonLittleArrows", 3},
      {u"IBCarbonPopupButton", 4}, {u"IBCarbonGroupBox", 5},     {u"IBCarbonTab", 6},
      {u"IBCarbonCheckBox", 7},    {u"IBCarbonStaticText", 8},   {u"IBCarbonEditText", 9},
      {u"IBCarbonSlider", 10},     {u"IBCarbonProgressBar", 11}, {u"IBCarbonSeparator", 12},
      {u"IBCarbonImageWell", 13},  {u"IBCarbonPicture", 13},     {u"IBCarbonImageView", 13},
      {u"IBCarbonIcon", 14},       {u"IBCarbonDBListView", 15},  {u"IBCarbonScrollBar", 16},
      {u"IBCarbonUserPane", 17},   {u"IBCarbonHIView", 17}};
  if (className == u"IBCarbonBevelButton") {
    kind = 1;
    const auto rounded = FindNamed(kBoolean, u"rounded", children);
    variant = rounded && rounded->GetText() == u"TRUE" ? 1 : 2;
    return;
  }
  if (className == u"IBCarbonRoundButton") {
    kind = 1;
    std::int64_t iconType = 0;
    // ReadInt has to come first, since it fills iconType; an absent value gives 3.
    variant = ReadInt(u"iconType", children, iconType) && iconType == 1751477360 ? 4 : 3;
    return;
  }
  kind = 0;
  for (const TKind& k : kKinds)
    if (className == k.name) {
      kind = k.kind;
      return;
    }
}

// The map is built at the first call, so it is ready however early that comes. GetDialogResource
// adds entries and removes none.
std::map<TResourceID, std::shared_ptr<CDialogResource>>& DialogCache() {
  static std::map<TResourceID, std::shared_ptr<CDialogResource>> cache;
  return cache;
}

}  // namespace

TDialogControl::TDialogControl(std::int32_t controlID, std::int32_t kind, const TRect& bounds,
                               const TUTF16String& title, std::int32_t font, std::int32_t justification,
                               std::int32_t size, std::int32_t variant)
    : fControlID(controlID),
      fKind(kind),
      fBounds(bounds),
      fTitle(title),
      fFont(font),
      fJustification(justification),
      fSize(size),
      fVariant(variant) {}

CDialogResource::CDialogResource(const TSize& size, const TUTF16String& title,
                                 const std::vector<TDialogControl>& controls)
    : fSize(size), fTitle(title), fControls(controls) {}

TDialogControl CDialogResource::GetControl(std::int32_t controlID) const {
  for (const TDialogControl& control : fControls)
    if (control.GetControlID() == controlID) return control;
  RaiseNotFound("");
}

std::shared_ptr<CXMLElement> FindNibChild(const TUTF16String& tagName, const TUTF16String& attributeName,
                                          const TUTF16String& attributeValue,
                                          const TXMLElementList& elements) {
  // Looks at the given elements themselves, not at their children. The first match wins; null when
  // there is none.
  for (const auto& element : elements) {
    if (!element || element->GetName() != tagName) continue;
    for (const auto& attribute : element->GetAttributes())
      if (attribute->GetName() == attributeName && attribute->GetValue() == attributeValue) return element;
  }
  return nullptr;
}

// Reads four whole numbers separated by single spaces and passes them on swapped within each pair:
// "10 20 110 220" gives TRect(20, 10, 220, 110).
TRect ParseNibRect(const TUTF16String& text) {
  std::int64_t numbers[4] = {0, 0, 0, 0};
  std::size_t start = 0;
  for (int field = 0; field < 4; ++field) {
    if (start > text.size()) RaiseUnsupported("too few numbers in a nib rectangle");
    // The last field takes the rest of the text, so a fifth number shows up as a space in the
    // piece and raises: "1 2 3 4 5" leaves "4 5". A double space raises too, as an empty piece or
    // a leading space.
    std::size_t end = field == 3 ? text.size() : text.find(u' ', start);
    if (end == TUTF16String::npos) RaiseUnsupported("too few numbers in a nib rectangle");
    const TUTF16String piece = text.substr(start, end - start);
    if (piece.empty() || !NSTextPackageUtils::ParseInt64(piece, numbers[field]) ||
        piece.find(u' ') != TUTF16String::npos)
      RaiseUnsupported("bad number in a nib rectangle");
    start = end + 1;
  }
  return TRect(static_cast<float>(numbers[1]), static_cast<float>(numbers[0]), static_cast<float>(numbers[3]),
               static_cast<float>(numbers[2]));
}

// Goes from name to data in two steps: the name table gives the window's id, and allObjects holds
// the object with that id. When a step fails it raises and elements stays as it was.
void ParseNibWindowElements(const char* first, const char* last, const TUTF16String& windowName,
                            TXMLElementList& elements) {
  const TXMLElementList top = ParseXML(first, last);
  if (top.empty()) RaiseOutOfRange();
  const auto& root = top[0];
  const TXMLElementList& children = root->GetChildren();
  if (children.size() < 3) RaiseUnsupported("too few top-level children in nib");
  const auto framework = FindNamed(kString, u"targetFramework", children);
  if (!framework) RaiseUnsupported("no targetFramework string");
  if (framework->GetText() != u"IBCarbonFramework") RaiseUnsupported("wrong targetFramework");
  const auto nameTable = FindNamed(kDictionary, kNameTable, children);
  // An archive without a name table cannot name its windows.
  if (!nameTable) RaiseUnsupported("no nameTable dictionary");
  const TXMLElementList& names = nameTable->GetChildren();
  std::shared_ptr<CXMLElement> value;
  // The table alternates names and values, so names sit at even positions: the value for index 4
  // is at 5. Steps of 2 keep a value's text from being taken for a name.
  for (std::size_t i = 0; i < names.size(); i += 2) {
    if (names[i]->GetText() == windowName) {
      if (i + 1 >= names.size()) RaiseOutOfRange();
      value = names[i + 1];
      break;
    }
  }
  if (!value) RaiseNotFound("window not found in nib file name table");
  if (value->GetAttributes().empty()) RaiseOutOfRange();
  // The first attribute is taken as the id, whatever its name.
  const TUTF16String windowID = value->GetAttributes()[0]->GetValue();
  const auto allObjects = FindNamed(kArray, kAllObjects, children);
  if (!allObjects) RaiseUnsupported("no allObjects array");
  const auto window = FindNibChild(kObject, kId, windowID, allObjects->GetChildren());
  if (!window) RaiseNotFound("window data not found in nib");
  elements = window->GetChildren();
}

void ReadNibWindowElements(const std::string& nibPath, const TUTF16String& windowName,
                           TXMLElementList& elements) {
  // The nib is a folder; its archive is the file objects.xib inside it.
  const std::string path = nibPath + "/objects.xib";
  NSLumStore::TResult result = 0;
  NSLumStore::IFileSpec* spec =
      NSLumStoreSupport::GetLumStore().GetPathConverter()->FileSpecFromPath(path.c_str(), &result);
  // The spec gets its owner before the result is checked, so a raise does not leak it.
  NSLumStoreSupport::TFileSpecRef file = NSLumStoreSupport::AdoptFileSpec(spec);
  NSLumStoreSupport::ThrowIfLumStoreError(result, NSVorlith::TExceptionBody());
  std::vector<char> bytes;
  {
    // The inner block ends the open file before parsing starts, and an empty file is not read.
    NSLumStoreSupport::COpenFile open(*file);
    const std::int64_t size = open.GetSize();
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0) open.ReadAt(0, size, bytes.data());
  }
  ParseNibWindowElements(bytes.data(), bytes.data() + bytes.size(), windowName, elements);
}

// Window rect, root control and each view's id and bounds are required and raise when absent;
// titles and the styling numbers are optional. A root control without subviews gives a dialog
// without controls.
CDialogResource ParseDialogResource(const TXMLElementList& window) {
  const auto windowRect = FindNamed(kString, u"windowRect", window);
  if (!windowRect) RaiseUnsupported("no window rect");
  const TRect frame = ParseNibRect(windowRect->GetText());
  TUTF16String title;
  if (const auto titleElement = FindNamed(kString, u"title", window)) title = titleElement->GetText();
  const auto rootControl = FindNamed(kObject, u"rootControl", window);
  if (!rootControl) RaiseUnsupported("no root control");
  std::vector<TDialogControl> controls;
  if (const auto subviews = FindNamed(kArray, u"subviews", rootControl->GetChildren())) {
    for (const auto& control : subviews->GetChildren()) {
      const TXMLElementList& children = control->GetChildren();
      std::int32_t kind = 0, variant = 0;
      KindFromClass(*control, children, kind, variant);
      std::int64_t controlID = 0;
      if (!ReadInt(u"controlID", children, controlID)) RaiseUnsupported("missing controlID for a view");
      const auto bounds = FindNamed(kString, u"bounds", children);
      if (!bounds) RaiseUnsupported("missing bounds for a view");
      const TRect rect = ParseNibRect(bounds->GetText());
      TUTF16String controlTitle;
      if (const auto t = FindNamed(kString, u"title", children)) controlTitle = t->GetText();
      // These defaults come out as size 1, font 0 and justification 0 when the archive stores
      // nothing.
      std::int64_t size = 0, style = -1, justification = 0;
      ReadInt(u"controlSize", children, size);
      ReadInt(u"fontStyle", children, style);
      ReadInt(u"justification", children, justification);
      controls.emplace_back(static_cast<std::int32_t>(controlID), kind, rect, controlTitle,
                            FontFromStyle(style), JustificationFrom(justification), SizeFromControlSize(size),
                            variant);
    }
  }
  // Just the frame's extent is kept; its position is dropped.
  return CDialogResource(TSize(frame.right - frame.left, frame.bottom - frame.top), title, controls);
}

CDialogResource ReadDialogResource(const std::string& nibPath, const TUTF16String& windowName) {
  TXMLElementList window;
  ReadNibWindowElements(nibPath, windowName, window);
  return ParseDialogResource(window);
}

// Numbered ids use the nib main with the group number as window name, so group 128 asks for window
// "128" and the item number plays no part. Nib window ids carry both names, and the rest name a
// window of main.
void GetNibAndWindowName(const TResourceID& id, TUTF16String& nibName, TUTF16String& windowName) {
  nibName.clear();
  windowName.clear();
  if (id.IsNumbered()) {
    nibName = u"main";
    const std::string group = std::to_string(id.GetGroup());
    windowName.assign(group.begin(), group.end());
  } else if (id.IsNibWindow()) {
    nibName = id.GetContainerName();
    windowName = id.GetItemName();
  } else {
    nibName = u"main";
    windowName = id.GetContainerName();
  }
}

CDialogResource LoadDialogResource(const TResourceID& id) {
  TUTF16String nibName, windowName;
  GetNibAndWindowName(id, nibName, windowName);
  // The names do not matter here; the id is made once for its file type.
  static const TFileType kDialogs = MakeDialogResourceID(u"", u"").GetFileType();
  const auto path = CopyBundleResourceURL(kDialogs, nibName);
  if (!path) RaiseNotFound("Nib file not found");
  return ReadDialogResource(*path, windowName);
}

CDialogResource GetDialogResource(const TResourceID& id) {
  auto& cache = DialogCache();
  const auto found = cache.find(id);
  if (found != cache.end()) return *found->second;
  // Loading comes before the insertion, so a failed load leaves no entry and the next call tries
  // again. Callers get copies, so their changes do not reach the cache.
  auto loaded = std::make_shared<CDialogResource>(LoadDialogResource(id));
  cache.emplace(id, loaded);
  return *loaded;
}

TUTF16String GetDialogTitle(const TResourceID& id) { return GetDialogResource(id).GetTitle(); }

TIntSize GetDialogSize(const TResourceID& id) {
  const TSize size = GetDialogResource(id).GetWindowSize();
  // ParseNibRect reads whole numbers, so the casts cut off no fraction.
  return TIntSize{static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)};
}

}  // namespace NSCorvane
