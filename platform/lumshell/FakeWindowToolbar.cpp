// Window toolbars of the headless shell: the items' states in memory, with
// the same reports as the Qt bar gives for clicks and edits.
#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellToolbarTesting.h"

#include <map>
#include <string>
#include <vector>

using namespace NSLumShell;

namespace {

// The fields in use depend on the kind: on serves buttons and segmented items, menuCount and
// selected serve popups, text serves text fields. A selected of -1 means no entry is chosen.
struct TFakeItem {
  std::int32_t kind = 0;
  std::int32_t style = 0;
  bool enabled = true;
  std::vector<bool> on;  // the button's state, or one per segment
  std::int32_t menuCount = 0;
  std::int64_t selected = -1;
  std::u16string text;
};

class CFakeWindowToolbar;
std::map<IWindow*, CFakeWindowToolbar*>& Bars() {
  static std::map<IWindow*, CFakeWindowToolbar*> bars;
  return bars;
}
std::map<IWindow*, std::u16string>& RepresentedFiles() {
  static std::map<IWindow*, std::u16string> files;
  return files;
}

constexpr std::int32_t kFakeToolbarHeight = 52;

// The setters change the stored state silently; the listener hears only from Click, Type and
// Commit, which stand in for the user. Items are addressed by their position in the array given at
// creation.
class CFakeWindowToolbar final : public IWindowToolbar {
 public:
  CFakeWindowToolbar(IWindow* window, std::int32_t kind, const TToolbarItemSpec* items, std::int32_t count,
                     IWindowToolbarListener* listener)
      : fWindow(window), fKind(kind), fListener(listener) {
    for (std::int32_t i = 0; i < count; ++i) {
      TFakeItem item;
      item.kind = items[i].kind;
      item.style = items[i].style;
      // A segmented item with a count of 3 gets three false values, and an item of another kind
      // gets one. SetButtonState and Click rely on that single value when they use on[0].
      item.on.assign(items[i].kind == kToolbarItemSegmented ? static_cast<std::size_t>(items[i].count) : 1,
                     false);
      // A select-one item starts with its first segment chosen. The empty test matters because a
      // segmented item may have a count of 0 and then has no on[0].
      if (item.kind == kToolbarItemSegmented && item.style == kSegmentsSelectOne && !item.on.empty())
        item.on[0] = true;
      item.menuCount = items[i].menuCount;
      item.selected = items[i].selectedIndex;
      if (items[i].text) item.text = items[i].text;
      fItems.push_back(item);
    }
    Bars()[window] = this;
  }
  ~CFakeWindowToolbar() { Bars().erase(fWindow); }

  TResult EnableItem(std::int32_t item, std::int32_t enabled) override {
    if (!Valid(item)) return kInvalidArgument;
    fItems[Index(item)].enabled = enabled != 0;
    return kOK;
  }
  TResult SetButtonState(std::int32_t item, std::int32_t on) override {
    if (!Valid(item) || fItems[Index(item)].kind != kToolbarItemButton) return kInvalidArgument;
    fItems[Index(item)].on[0] = on != 0;
    return kOK;
  }
  // With select-one segments, turning one on clears the others first: true, false, false becomes
  // false, false, true when segment 2 is turned on. Turning one off touches that segment alone, so
  // none may remain selected.
  TResult SetSegmentSelected(std::int32_t item, std::int32_t segment, std::int32_t on) override {
    if (!ValidSegment(item, segment)) return kInvalidArgument;
    TFakeItem& found = fItems[Index(item)];
    // Momentary segments hold no state, so the request succeeds and changes nothing.
    if (found.style == kSegmentsMomentary) return kOK;
    if (found.style == kSegmentsSelectOne && on != 0) found.on.assign(found.on.size(), false);
    found.on[static_cast<std::size_t>(segment)] = on != 0;
    return kOK;
  }
  TResult IsSegmentSelected(std::int32_t item, std::int32_t segment, std::int32_t* outOn) override {
    if (!ValidSegment(item, segment) || outOn == nullptr) return kInvalidArgument;
    *outOn = fItems[Index(item)].on[static_cast<std::size_t>(segment)] ? 1 : 0;
    return kOK;
  }
  TResult SelectPopupItem(std::int32_t item, std::int64_t index) override {
    if (!Valid(item) || fItems[Index(item)].kind != kToolbarItemPopup) return kInvalidArgument;
    TFakeItem& found = fItems[Index(item)];
    // An index outside the menu clears the selection and still returns kOK. With a menuCount of 3,
    // index 2 is kept, while 3 and -5 both become -1.
    found.selected = index >= 0 && index < found.menuCount ? index : -1;
    return kOK;
  }
  TResult GetSelectedPopupIndex(std::int32_t item, std::int64_t* outIndex) override {
    if (!Valid(item) || fItems[Index(item)].kind != kToolbarItemPopup || outIndex == nullptr)
      return kInvalidArgument;
    *outIndex = fItems[Index(item)].selected;
    return kOK;
  }
  TResult SetText(std::int32_t item, const char16_t* text) override {
    if (!IsField(item) || text == nullptr) return kInvalidArgument;
    fItems[Index(item)].text = text;
    return kOK;
  }
  TResult GetText(std::int32_t item, ITextGetter* getter) override {
    if (!IsField(item) || getter == nullptr) return kInvalidArgument;
    return getter->SetText(fItems[Index(item)].text.c_str());
  }
  TResult SelectItem(std::int32_t item) override {
    // For other toolbar kinds this returns before the item is checked, so even an invalid index
    // gives kOK and fSelected stays -1.
    if (fKind != kToolbarKindSelectable) return kOK;
    if (!Valid(item)) return kInvalidArgument;
    fSelected = item;
    return kOK;
  }
  TResult GetSelectedItem(std::int32_t* outItem) override {
    if (outItem == nullptr) return kInvalidArgument;
    *outItem = fSelected;
    return kOK;
  }
  TResult IsTextFieldEditing(std::int32_t* outEditing) override {
    if (outEditing == nullptr) return kInvalidArgument;
    *outEditing = fEditing >= 0 ? 1 : 0;
    return kOK;
  }
  // The control is the address of the stored item, or null for a space. It stays usable until
  // Release, because fItems is filled in the constructor and does not grow or shrink afterwards.
  TResult GetItemControl(std::int32_t item, void** outControl) override {
    if (!Valid(item) || outControl == nullptr) return kInvalidArgument;
    *outControl = fItems[Index(item)].kind == kToolbarItemSpace ? nullptr : &fItems[Index(item)];
    return kOK;
  }
  TResult GetHeight(std::int32_t* outHeight) override {
    if (outHeight == nullptr) return kInvalidArgument;
    *outHeight = kFakeToolbarHeight;
    return kOK;
  }
  // The toolbar deletes itself here, so the caller must not use the pointer, or a control obtained
  // from it, after this call.
  TResult Release() override {
    delete this;
    return kOK;
  }

  // Plays a user's click and returns true if the item took it. The value is a segment or a menu
  // entry, depending on the kind; buttons and text fields ignore it.
  bool Click(std::int32_t item, std::int32_t value) {
    if (!Valid(item)) return false;
    TFakeItem& found = fItems[Index(item)];
    // A disabled item refuses the click before Commit is reached, so an edit in progress goes on.
    if (!found.enabled) return false;
    // A click elsewhere ends the current edit, and its report reaches the listener before the
    // click's own. This happens before the value is checked, so a click on a segment that does not
    // exist returns false but has still ended the edit.
    if (found.kind != kToolbarItemTextField) Commit();
    switch (found.kind) {
      case kToolbarItemButton:
        // Style 0 keeps the button's state as it is; any other style flips it at each click. Both
        // are reported.
        if (found.style != 0) found.on[0] = !found.on[0];
        break;
      case kToolbarItemSegmented: {
        if (!ValidSegment(item, value)) return false;
        const auto s = static_cast<std::size_t>(value);
        // Momentary segments match neither test, so their click is reported without a change of
        // state.
        if (found.style == kSegmentsSelectAny) found.on[s] = !found.on[s];
        if (found.style == kSegmentsSelectOne) {
          found.on.assign(found.on.size(), false);
          found.on[s] = true;
        }
        break;
      }
      case kToolbarItemPopup:
        if (value < 0 || value >= found.menuCount) return false;
        found.selected = value;
        break;
      case kToolbarItemTextField:
        fEditing = item;
        value = 0;
        break;
      default: return false;
    }
    // The state is already updated here, so a listener that queries the toolbar sees the result of
    // the click. It receives the segment or entry index, and 0 for buttons and text fields.
    if (fListener) fListener->ItemActivated(item, found.kind == kToolbarItemButton ? 0 : value);
    return true;
  }
  bool Type(std::int32_t item, const char16_t* text) {
    if (!IsField(item) || text == nullptr) return false;
    // Focus is reported only when the field is not already the one being edited. Typing twice into
    // field 2 reports it once, and not at all if a click put the field in edit before. The typed
    // text itself is reported later, by Commit.
    if (fEditing != item && fListener) fListener->TextFieldFocused(item);
    fEditing = item;
    fItems[Index(item)].text = text;
    return true;
  }

 private:
  static std::size_t Index(std::int32_t item) { return static_cast<std::size_t>(item); }
  bool Valid(std::int32_t item) const { return item >= 0 && Index(item) < fItems.size(); }
  bool IsField(std::int32_t item) const {
    return Valid(item) && fItems[Index(item)].kind == kToolbarItemTextField;
  }
  // The order of the tests matters: the item's index and kind are settled before its segments are
  // looked at. The limit is the size of on, so an item with no segments refuses every index.
  bool ValidSegment(std::int32_t item, std::int32_t segment) const {
    return Valid(item) && fItems[Index(item)].kind == kToolbarItemSegmented && segment >= 0 &&
           Index(segment) < fItems[Index(item)].on.size();
  }
  void Commit() {
    if (fEditing < 0) return;
    const std::int32_t editing = fEditing;
    // Cleared before the listener is called, so that IsTextFieldEditing answers 0 during the
    // report and a click made from within it does not report the same edit again.
    fEditing = -1;
    if (fListener) fListener->TextEditingEnded(editing, fItems[Index(editing)].text.c_str());
  }

  IWindow* fWindow;
  std::int32_t fKind;
  // May be null, in which case nothing is reported. The toolbar does not delete it.
  IWindowToolbarListener* fListener;
  std::vector<TFakeItem> fItems;
  std::int32_t fSelected = -1;
  // The index of the text field being edited, or -1 when there is none.
  std::int32_t fEditing = -1;
};

}  // namespace

// The unnamed parameters have no effect here. On success the caller owns the toolbar and ends it
// with Release; on failure outToolbar is left untouched.
TResult LumShell_CreateWindowToolbar(IWindow* window, std::int32_t kind, std::int32_t, std::int32_t,
                                     const TToolbarItemSpec* items, std::int32_t count, const char16_t*,
                                     IWindowToolbarListener* listener, IWindowToolbar** outToolbar) {
  if (window == nullptr || outToolbar == nullptr || count < 0 || (count > 0 && items == nullptr))
    return kInvalidArgument;
  // Negative counts are refused before construction, since the constructor casts a segment count
  // to size_t and -1 would become an enormous size.
  for (std::int32_t i = 0; i < count; ++i)
    if (items[i].count < 0 || items[i].menuCount < 0) return kInvalidArgument;
  *outToolbar = new CFakeWindowToolbar(window, kind, items, count, listener);
  return kOK;
}

// A null or empty path stores an empty text, which reads back the same as a window that was never
// given a file.
TResult LumShell_SetWindowRepresentedFile(IWindow* window, const char* utf8PathOrNull) {
  if (window == nullptr) return kInvalidArgument;
  std::u16string path;
  // The headless shell keeps ASCII paths as they are; tests use no others.
  for (const char* c = utf8PathOrNull; c && *c; ++c) path.push_back(static_cast<unsigned char>(*c));
  RepresentedFiles()[window] = path;
  return kOK;
}

TResult LumShell_GetWindowRepresentedFile(IWindow* window, ITextGetter* getter) {
  if (window == nullptr || getter == nullptr) return kInvalidArgument;
  // A lookup with find adds no entry for a window that has none; the getter then receives an empty
  // text.
  const auto found = RepresentedFiles().find(window);
  return getter->SetText(found == RepresentedFiles().end() ? u"" : found->second.c_str());
}

namespace NSLumShell {

// The cast is unchecked, so the toolbar must come from LumShell_CreateWindowToolbar. Null is
// answered with false.
bool ClickToolbarItem(IWindowToolbar* toolbar, std::int32_t item, std::int32_t segmentOrEntry) {
  return toolbar != nullptr && static_cast<CFakeWindowToolbar*>(toolbar)->Click(item, segmentOrEntry);
}

bool TypeIntoToolbarField(IWindowToolbar* toolbar, std::int32_t item, const char16_t* text) {
  return toolbar != nullptr && static_cast<CFakeWindowToolbar*>(toolbar)->Type(item, text);
}

}  // namespace NSLumShell
