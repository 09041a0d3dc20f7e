/*
 * Builds a shell toolbar from item descriptions and translates between command ids and the shell's
 * item and segment indexes. Requests from the program look up the index of an id and pass it to
 * the shell's bar; reports from the bar come back with an index, which selects the description
 * whose id goes to the handler. Both directions depend on the descriptions keeping the order in
 * which the bar was created. Failed shell calls go through CheckLumShellResult, while reports run
 * inside Responded. The last functions set, clear and read the file a window represents.
 */
#include "gui/glue/MacWindowToolbar.h"

#include <cstdlib>
#include <cwctype>

#include "foundation/vorlith/Vorlith.h"

namespace {

using NSLumShellUtils::CheckLumShellResult;

// MakeItemIdentifier writes this between the toolbar's identifier and the index, and
// ParseItemIndex skips it by length, so both must use the same text.
const TUTF16String kItemInfix = u".item.";

// Receives a text from the shell through a callback and keeps its own copy, so the result stays
// valid after the shell's pointer is gone. A null text is stored as an empty string.
class CTextGetter final : public NSLumShell::ITextGetter {
 public:
  NSLumShell::TResult SetText(const char16_t* text) override {
    fText = text ? TUTF16String(text) : TUTF16String();
    return NSLumShell::kOK;
  }
  TUTF16String fText;
};

// Reports of the shell's bar reach the handler as user input does: what the
// handler raises is shown by the exception responder.
using NSLumShellGlue::Responded;

}  // namespace

// ---- Item descriptions

TMacWindowToolbarItemSpec::TMacWindowToolbarItemSpec(std::int32_t kind, std::vector<std::int32_t> commandIDs,
                                                     std::vector<TToolbarIconRef> images,
                                                     std::vector<TUTF16String> tooltips, TUTF16String label,
                                                     std::int32_t style, TUTF16String text,
                                                     std::vector<TUTF16String> menuTexts,
                                                     std::int64_t selectedIndex)
    : fKind(kind),
      fStyle(style),
      fCommandIDs(std::move(commandIDs)),
      fImages(std::move(images)),
      fTooltips(std::move(tooltips)),
      fLabel(std::move(label)),
      fText(std::move(text)),
      fMenuTexts(std::move(menuTexts)),
      fSelectedIndex(selectedIndex) {}

// The single command id, image and tooltip become one-element lists, so the constructor of the
// toolbar can treat a button like a control with one segment.
TMacWindowToolbarItemSpec TMacWindowToolbarItemSpec::CreateButton(std::int32_t commandID,
                                                                  TToolbarIconRef image,
                                                                  const TUTF16String& tooltip,
                                                                  const TUTF16String& label,
                                                                  std::int32_t style) {
  return TMacWindowToolbarItemSpec(kButton, {commandID}, {std::move(image)}, {tooltip}, label, style, {}, {},
                                   0);
}

// The three lists run in parallel, one entry per segment. The ids alone set the number of
// segments; missing images or tooltips at the end are filled in when the bar is built.
TMacWindowToolbarItemSpec TMacWindowToolbarItemSpec::CreateSegmented(std::vector<std::int32_t> commandIDs,
                                                                     std::vector<TToolbarIconRef> images,
                                                                     std::vector<TUTF16String> tooltips,
                                                                     const TUTF16String& label,
                                                                     std::int32_t style) {
  return TMacWindowToolbarItemSpec(kSegmented, std::move(commandIDs), std::move(images), std::move(tooltips),
                                   label, style, {}, {}, 0);
}

// The image list stays empty, so the bar gets an empty image record for the item. The handler
// later receives the one command id together with the chosen index.
TMacWindowToolbarItemSpec TMacWindowToolbarItemSpec::CreatePopup(std::int32_t commandID,
                                                                 std::vector<TUTF16String> menuTexts,
                                                                 std::int64_t selectedIndex,
                                                                 const TUTF16String& tooltip,
                                                                 const TUTF16String& label) {
  return TMacWindowToolbarItemSpec(kPopup, {commandID}, {}, {tooltip}, label, 3, {}, std::move(menuTexts),
                                   selectedIndex);
}

TMacWindowToolbarItemSpec TMacWindowToolbarItemSpec::CreateTextField(std::int32_t commandID,
                                                                     const TUTF16String& text,
                                                                     const TUTF16String& tooltip,
                                                                     const TUTF16String& label) {
  return TMacWindowToolbarItemSpec(kTextField, {commandID}, {}, {tooltip}, label, 3, text, {}, 0);
}

// A space carries no command id, so FindItemIndex can't return it, yet it still takes up an index
// in the bar.
TMacWindowToolbarItemSpec TMacWindowToolbarItemSpec::CreateSpace() {
  return TMacWindowToolbarItemSpec(kSpace, {}, {}, {}, {}, 3, {}, {}, 0);
}

// ---- The controller

NSLumShell::TToolbarImage CMacWindowToolbar::NativeToolbarImage(NSLumShell::IIcon& icon) {
  NSLumShell::INativeImageService* service = nullptr;
  CheckLumShellResult(NSLumShellUtils::GetLumShell().GetNativeImageService(&service));
  NSLumShell::INativeImage* native = nullptr;
  CheckLumShellResult(service->CreateNativeImage(&icon, &native));
  // Ownership is taken before the image record is requested, so a failure there still releases the
  // native image. The record points into this object, which therefore has to stay in fNativeImages
  // as long as the bar exists.
  fNativeImages.emplace_back(native, [](NSLumShell::INativeImage* image) { image->Release(); });
  NSLumShell::TToolbarImage image{0, 0, nullptr};
  CheckLumShellResult(native->GetToolbarImage(&image));
  return image;
}

// Translates each description into a shell record, creates the bar with this object as its
// listener, and for a selectable bar selects the first page. The handler is held by reference and
// must outlive the toolbar.
CMacWindowToolbar::CMacWindowToolbar(NSLumShellGlue::CABCWindow& window, std::int32_t toolbarKind,
                                     std::int32_t sizeCode, bool showLabels,
                                     const std::vector<TMacWindowToolbarItemSpec>& specs,
                                     const TUTF16String& identifier, IMacWindowToolbarHandler& handler)
    : fKind(toolbarKind), fHandler(handler), fSpecs(specs), fIdentifier(identifier) {
  // The shell's records point into the specs, which this object keeps.
  struct TItemLists {
    // These arrays back the raw pointers in the shell's item records, so they are kept per item
    // and live until the create call has returned.
    std::vector<NSLumShell::TToolbarImage> images;
    std::vector<const char16_t*> tooltips;
    std::vector<const char16_t*> menuTexts;
  };
  std::vector<TItemLists> lists(fSpecs.size());
  std::vector<NSLumShell::TToolbarItemSpec> items(fSpecs.size());
  for (std::size_t i = 0; i < fSpecs.size(); ++i) {
    const TMacWindowToolbarItemSpec& spec = fSpecs[i];
    TItemLists& list = lists[i];
    // The number of image and tooltip entries the shell is told to read: a segmented item with
    // three command ids gives 3, a space gives 0, and the other kinds give 1.
    const std::size_t count = spec.fKind == NSLumShell::kToolbarItemSpace       ? 0
                              : spec.fKind == NSLumShell::kToolbarItemSegmented ? spec.fCommandIDs.size()
                                                                                : 1;
    for (std::size_t s = 0; s < count; ++s) {
      // An image list shorter than the count is allowed: the remaining segments get an empty image
      // record, and below, an empty tooltip.
      const TToolbarIconRef icon = s < spec.fImages.size() ? spec.fImages[s] : nullptr;
      list.images.push_back(icon ? NativeToolbarImage(*icon) : NSLumShell::TToolbarImage{0, 0, nullptr});
      list.tooltips.push_back(s < spec.fTooltips.size() ? spec.fTooltips[s].c_str() : u"");
    }
    for (const TUTF16String& text : spec.fMenuTexts) list.menuTexts.push_back(text.c_str());
    NSLumShell::TToolbarItemSpec& item = items[i];
    item.kind = spec.fKind;
    item.style = spec.fStyle;
    item.count = static_cast<std::int32_t>(count);
    // The array pointers are taken only after the lists are filled, because a later push_back
    // could move their storage.
    item.images = list.images.data();
    item.tooltips = list.tooltips.data();
    item.label = spec.fLabel.c_str();
    item.text = spec.fText.c_str();
    item.menuTexts = list.menuTexts.data();
    item.menuCount = static_cast<std::int32_t>(list.menuTexts.size());
    item.selectedIndex = spec.fSelectedIndex;
  }
  CheckLumShellResult(LumShell_CreateWindowToolbar(
      window.GetIWindow(), toolbarKind, sizeCode, showLabels ? 1 : 0, items.data(),
      static_cast<std::int32_t>(items.size()), fIdentifier.c_str(), this, &fToolbar));
  // The first page of a selectable bar carries id 0.
  if (toolbarKind == kSelectableToolbar) {
    // SelectItem raises XNotFound when no description carries id 0, so a selectable bar needs one.
    // A constructor that throws never reaches the destructor, so the bar has to be released here.
    try {
      SelectItem(0);
    } catch (...) {
      fToolbar->Release();
      throw;
    }
  }
}

// The bar is released in the destructor's body, before the members are destroyed, so the native
// images and descriptions still exist while it goes away.
CMacWindowToolbar::~CMacWindowToolbar() {
  if (fToolbar) fToolbar->Release();
}

// The result is also the shell's item index, since the records were built in the same order with
// spaces included. For a button with id 10, a space, and segments 20 and 21, id 21 gives index 2.
// With duplicate ids the first description wins.
std::size_t CMacWindowToolbar::FindItemIndex(std::int32_t commandID) const {
  for (std::size_t i = 0; i < fSpecs.size(); ++i)
    for (std::int32_t id : fSpecs[i].fCommandIDs)
      if (id == commandID) return i;
  NSVorlith::RaiseWithMessage<NSVorlith::XNotFound>("bad command id");
}

// Gives the position of the id within its item, so for segments 20 and 21 the id 21 gives 1.
// Callers pass an index that FindItemIndex found for the same id, so the final 0 is only a
// fallback.
std::size_t CMacWindowToolbar::FindSegment(std::size_t index, std::int32_t commandID) const {
  const std::vector<std::int32_t>& ids = fSpecs[index].fCommandIDs;
  for (std::size_t s = 0; s < ids.size(); ++s)
    if (ids[s] == commandID) return s;
  return 0;
}

void* CMacWindowToolbar::GetItemView(std::int32_t commandID) const {
  void* control = nullptr;
  CheckLumShellResult(
      fToolbar->GetItemControl(static_cast<std::int32_t>(FindItemIndex(commandID)), &control));
  return control;
}

void CMacWindowToolbar::EnableItem(std::int32_t commandID, bool enabled) {
  CheckLumShellResult(
      fToolbar->EnableItem(static_cast<std::int32_t>(FindItemIndex(commandID)), enabled ? 1 : 0));
}

void CMacWindowToolbar::SetButtonState(std::int32_t commandID, bool on) {
  CheckLumShellResult(
      fToolbar->SetButtonState(static_cast<std::int32_t>(FindItemIndex(commandID)), on ? 1 : 0));
}

void CMacWindowToolbar::SelectSegment(std::int32_t commandID) { SetSegmentSelected(commandID, true); }

// One id addresses both levels: FindItemIndex finds the control and FindSegment the part of it. An
// unknown id raises before the shell is called.
void CMacWindowToolbar::SetSegmentSelected(std::int32_t commandID, bool selected) {
  const std::size_t index = FindItemIndex(commandID);
  CheckLumShellResult(fToolbar->SetSegmentSelected(static_cast<std::int32_t>(index),
                                                   static_cast<std::int32_t>(FindSegment(index, commandID)),
                                                   selected ? 1 : 0));
}

bool CMacWindowToolbar::IsSegmentSelected(std::int32_t commandID) const {
  const std::size_t index = FindItemIndex(commandID);
  std::int32_t on = 0;
  CheckLumShellResult(fToolbar->IsSegmentSelected(
      static_cast<std::int32_t>(index), static_cast<std::int32_t>(FindSegment(index, commandID)), &on));
  return on != 0;
}

void CMacWindowToolbar::SelectPopupItem(std::int32_t commandID, std::int64_t index) {
  CheckLumShellResult(fToolbar->SelectPopupItem(static_cast<std::int32_t>(FindItemIndex(commandID)), index));
}

std::int64_t CMacWindowToolbar::GetSelectedPopupIndex(std::int32_t commandID) const {
  // Stays -1 if the shell reports success without writing an index.
  std::int64_t index = -1;
  CheckLumShellResult(
      fToolbar->GetSelectedPopupIndex(static_cast<std::int32_t>(FindItemIndex(commandID)), &index));
  return index;
}

void CMacWindowToolbar::SetTextFieldText(std::int32_t commandID, const TUTF16String& text) {
  CheckLumShellResult(fToolbar->SetText(static_cast<std::int32_t>(FindItemIndex(commandID)), text.c_str()));
}

TUTF16String CMacWindowToolbar::GetTextFieldText(std::int32_t commandID) const {
  // The getter lives on the stack, so the text has to arrive while GetText runs; if SetText isn't
  // called, the result is empty.
  CTextGetter getter;
  CheckLumShellResult(fToolbar->GetText(static_cast<std::int32_t>(FindItemIndex(commandID)), &getter));
  return getter.fText;
}

// The id is that of an item in the bar, and an unknown one raises XNotFound. The constructor also
// uses this for the first page.
void CMacWindowToolbar::SelectItem(std::int32_t commandID) {
  CheckLumShellResult(fToolbar->SelectItem(static_cast<std::int32_t>(FindItemIndex(commandID))));
}

bool CMacWindowToolbar::IsTextFieldEditing() const {
  std::int32_t editing = 0;
  CheckLumShellResult(fToolbar->IsTextFieldEditing(&editing));
  return editing != 0;
}

// ---- Identifiers

TUTF16String CMacWindowToolbar::MakeItemIdentifier(std::size_t index) const {
  // Decimal digits are plain ASCII, so widening them one by one is enough. Index 2 of a toolbar
  // named "main" gives "main.item.2".
  const std::string number = std::to_string(index);
  return fIdentifier + kItemInfix + TUTF16String(number.begin(), number.end());
}

std::int64_t CMacWindowToolbar::ParseItemIndex(const TUTF16String& itemIdentifier) const {
  // The prefix is skipped by its length and not compared, so the argument should come from
  // MakeItemIdentifier of this toolbar. For "main.item.12" the skip is 4 + 6 = 10, which leaves
  // "12".
  const std::size_t skip = fIdentifier.size() + kItemInfix.size();
  if (itemIdentifier.size() <= skip) return 0;
  std::string digits;
  // Copying stops at the first character outside ASCII, so the narrowing cast loses nothing.
  // strtoll then reads the leading number and gives 0 if there is none.
  for (std::size_t i = skip; i < itemIdentifier.size() && itemIdentifier[i] < 0x80; ++i)
    digits.push_back(static_cast<char>(itemIdentifier[i]));
  return std::strtoll(digits.c_str(), nullptr, 10);
}

std::vector<TUTF16String> CMacWindowToolbar::GetItemIdentifiers(bool withSpaces) const {
  std::vector<TUTF16String> identifiers;
  // Identifiers keep the index in fSpecs even when spaces are left out: a button, a space and a
  // pop-up give ".item.0" and ".item.2" endings. This keeps ParseItemIndex in step with the bar.
  for (std::size_t i = 0; i < fSpecs.size(); ++i) {
    const std::int32_t kind = fSpecs[i].fKind;
    // The range test relies on the shell's kind codes for button, segmented, pop-up and text field
    // lying between these two ends.
    if (kind >= NSLumShell::kToolbarItemButton && kind <= NSLumShell::kToolbarItemTextField)
      identifiers.push_back(MakeItemIdentifier(i));
    else if (kind == NSLumShell::kToolbarItemSpace && withSpaces)
      identifiers.push_back(u"NSToolbarSpaceItem");
  }
  return identifiers;
}

std::vector<TUTF16String> CMacWindowToolbar::GetSelectableItemIdentifiers() const {
  if (fKind != kSelectableToolbar) return {};
  return GetItemIdentifiers(false);
}

// ---- Reports of the shell's bar

NSLumShell::TResult CMacWindowToolbar::ItemActivated(std::int32_t item, std::int32_t value) {
  // The meaning of value depends on the kind: the clicked segment for a segmented control, the
  // chosen menu index for a pop-up, and unused for the others. An item index outside the
  // descriptions is ignored. An item without a command id raises from at(0), inside Responded.
  return Responded([&] {
    if (item < 0 || static_cast<std::size_t>(item) >= fSpecs.size()) return;
    const TMacWindowToolbarItemSpec& spec = fSpecs[static_cast<std::size_t>(item)];
    switch (spec.fKind) {
      case NSLumShell::kToolbarItemButton: fHandler.ToolbarCommand(spec.fCommandIDs.at(0)); break;
      case NSLumShell::kToolbarItemSegmented:
        // The segment that was clicked: a momentary control has none selected.
        if (value >= 0 && static_cast<std::size_t>(value) < spec.fCommandIDs.size())
          fHandler.ToolbarCommand(spec.fCommandIDs[static_cast<std::size_t>(value)]);
        break;
      case NSLumShell::kToolbarItemPopup: fHandler.ToolbarPopupSelected(spec.fCommandIDs.at(0), value); break;
      case NSLumShell::kToolbarItemTextField: fHandler.ToolbarTextFieldAction(spec.fCommandIDs.at(0)); break;
      default: break;
    }
  });
}

NSLumShell::TResult CMacWindowToolbar::TextEditingEnded(std::int32_t item, const char16_t* text) {
  // Reports for an unknown index or for an item that is no text field are dropped. A null text
  // reaches the handler as an empty string, so clearing a field is still reported.
  return Responded([&] {
    if (item < 0 || static_cast<std::size_t>(item) >= fSpecs.size()) return;
    const TMacWindowToolbarItemSpec& spec = fSpecs[static_cast<std::size_t>(item)];
    if (spec.fKind != NSLumShell::kToolbarItemTextField) return;
    fHandler.ToolbarTextChanged(spec.fCommandIDs.at(0), text ? TUTF16String(text) : TUTF16String());
  });
}

NSLumShell::TResult CMacWindowToolbar::TextFieldFocused(std::int32_t) {
  // The menus' edit commands now go to the field.
  return Responded([] { NSLumShellUtils::InvalidateCommandStatus(); });
}

// ---- The represented file

void SetWindowRepresentedURL(NSLumShellGlue::CABCWindow& window, NSLumStore::IFileSpec& file) {
  // The path is kept in a local string so that the pointer handed to the shell stays valid during
  // the call.
  const std::string path = NSLumStoreSupport::GetFileSpecPath(file);
  CheckLumShellResult(LumShell_SetWindowRepresentedFile(window.GetIWindow(), path.c_str()));
}

void ClearWindowRepresentedURL(NSLumShellGlue::CABCWindow& window) {
  // A null path, unlike an empty one, is the request to clear the represented file.
  CheckLumShellResult(LumShell_SetWindowRepresentedFile(window.GetIWindow(), nullptr));
}

TUTF16String GetWindowRepresentedPath(NSLumShellGlue::CABCWindow& window) {
  CTextGetter getter;
  CheckLumShellResult(LumShell_GetWindowRepresentedFile(window.GetIWindow(), &getter));
  return getter.fText;
}
