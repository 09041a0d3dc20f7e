/*
 * Stacks four toolbar rows in one toolbar manager and holds the helpers the rows are built with.
 * CToolbar creates the manager, then the rows as children of its view, and UpdateLayout collects
 * an entry from each row and hands all of them over in a record. SetPosition changes the same
 * record, so both read it back from the manager first. The helpers turn error codes into
 * exceptions, measure layout items, cache skin sizes and resource texts, and skip text updates
 * that would change nothing.
 */
#include "mainwindow/toolbars/Toolbar.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/ResultCodes.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/graphics/ImageCache.h"
#include "mainwindow/toolbars/EffectToolbars.h"
#include "mainwindow/toolbars/SecondToolBar.h"
#include "mainwindow/toolbars/ToolbarParts.h"

namespace NSSnipora {

// Turns a result code into an exception, so code after a call to it can count on success.
void CheckControls(std::int32_t result) {
  if (result != NSLumControlsUtils::kLumControlsSuccess)
    NSLumControlsUtils::ThrowLumControlsError(result, NSVorlith::TExceptionBody());
}

// Each name is looked up once. A failed lookup is stored as well, so a missing picture does not
// cost an exception on each draw.
NSCorvane::TPixelSize GetSkinPictureSize(const char* name) {
  static std::map<std::string, NSCorvane::TPixelSize> sizes;
  const auto found = sizes.find(name);
  if (found != sizes.end()) return found->second;
  NSCorvane::TPixelSize size;
  try {
    size = NSCorvane::GetBitmapSize(GetSkinBitmapID(name));
  } catch (...) {
    // A picture the bundle does not hold: the view draws its own.
  }
  sizes.emplace(name, size);
  return size;
}

// For views that answer the layout's calls: exceptions become result codes here, as noexcept would
// otherwise end the program.
NSLumShell::TResult SetLayoutFrame(NSLumShellGlue::CABCView& view,
                                   const NSLumControls::TFrame& frame) noexcept {
  try {
    view.SetBounds(NSCorvane::TRect(static_cast<float>(frame.left), static_cast<float>(frame.top),
                                    static_cast<float>(frame.right), static_cast<float>(frame.bottom)));
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumControlsUtils::TranslateExceptionToLumControlsCode(NSVorlith::TExceptionBody());
  }
}

// Reports the view's present size; a view 20 high asks for a spacing of 10. A null outInfo gives
// an error code.
NSLumShell::TResult AnswerLayoutInfo(const NSLumShellGlue::CABCView& view,
                                     NSLumControls::TLayoutInfo* outInfo) noexcept {
  try {
    if (!outInfo) return NSLumShell::kInvalidArgument;
    const NSCorvane::TRect bounds = view.GetBounds();
    *outInfo = NSLumControls::TLayoutInfo{};
    outInfo->width = static_cast<std::int32_t>(bounds.right - bounds.left);
    outInfo->height = static_cast<std::int32_t>(bounds.bottom - bounds.top);
    outInfo->spacing = outInfo->height / 2;
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumControlsUtils::TranslateExceptionToLumControlsCode(NSVorlith::TExceptionBody());
  }
}

namespace {

constexpr std::int32_t kToolbarManagerValue = 87;
// Given to the manager in place of the width the caller passes to SetPosition.
constexpr std::int32_t kContainerWidth = 10000;

// Reading the current record first lets a caller change some fields and send the rest back as they
// were.
std::unique_ptr<TToolbarManagerRecord> ReadRecord(NSLumControls::IToolbarManager& manager) {
  auto record = std::make_unique<TToolbarManagerRecord>();
  CheckControls(manager.GetToolbars(record.get()));
  return record;
}

}  // namespace

// The size is measured now and stored beside a plain pointer. A layoutable that changes size later
// needs a new entry, and one that is destroyed must not stay in an entry still in use.
TToolbarLayoutItem MakeToolbarLayoutItem(NSLumControls::ILayoutable& layoutable) {
  NSLumControls::TLayoutInfo info{};
  CheckControls(layoutable.GetLayoutInfo(&info));
  TToolbarLayoutItem item{};
  item.item = &layoutable;
  item.width = info.width;
  item.height = info.height;
  item.flag = 1;
  return item;
}

void AppendToolbarLayoutItem(TToolbarLayoutEntry& entry, NSLumControls::ILayoutable& layoutable) {
  // The check relies on CheckControls throwing for this code; that is what keeps the write below
  // inside the array. A negative count is caught before the cast could make it a huge number.
  if (entry.count < 0 || static_cast<std::size_t>(entry.count) >= NSLumControls::kToolbarItemCapacity)
    CheckControls(NSLumShell::kInvalidArgument);
  // The count goes up only after the item was measured, so an exception leaves the entry as it
  // was.
  entry.items[entry.count] = MakeToolbarLayoutItem(layoutable);
  ++entry.count;
}

void FinishToolbarLayoutEntry(TToolbarLayoutEntry& entry, NSLumControls::IToolbarView& toolbar) {
  entry.toolbar = &toolbar;
  entry.height = static_cast<std::int32_t>(GetToolbarHeight());
  entry.flag = 1;
}

NSLumControls::ILayoutable& GetKnobTextPad() {
  // Static because layout items keep the pad's address after the call returns; the same holds for
  // the other two pads.
  static NSLumControlsUtils::CPadLayoutable pad(2, 0);
  return pad;
}
NSLumControls::ILayoutable& GetControlGroupPad() {
  static NSLumControlsUtils::CPadLayoutable pad(4, 0);
  return pad;
}
NSLumControls::ILayoutable& GetSeparatorPad() {
  static NSLumControlsUtils::CPadLayoutable pad(4, 0);
  return pad;
}

CToolbar::CToolbar(NSLumShellGlue::CABCView& root, CSniporaDocument& document) : fDocument(document) {
  // The program opens the widget library before any window; windows of the
  // headless tests go without rows, leaving their room empty.
  if (!NSLumControlsUtils::IsLumControlsOpen()) return;
  // Once a step throws, the destructor will not run, so the handler calls Unregister itself before
  // passing the exception on.
  try {
    NSLumShell::TResult result = NSLumShell::kOK;
    NSLumControls::IToolbarManager* manager = NSLumControlsUtils::GetLumControls().CreateToolbarManager(
        root.GetIView(), kToolbarManagerValue, &result);
    // The manager is put under fManager's care before the result is checked, so it is released
    // even when an error came with it.
    if (manager) fManager.reset(manager, [](NSLumControls::IToolbarManager* m) { m->Release(); });
    CheckControls(result);
    // A success code without a manager is treated as an error too, since the steps below need one.
    if (!fManager) CheckControls(NSLumShell::kLogicError);
    NSLumShell::IView* parentView = nullptr;
    CheckControls(fManager->GetIView(&parentView));
    fManagerView = NSLumShellGlue::AdoptIView(parentView);
    // All the rows are children of the manager's view, so that view has to be adopted first.
    fSliceToolbar = std::make_shared<CSecondToolBar>(*fManagerView, document);
    fEnvelopeToolbar = std::make_shared<CEnvelopeToolbar>(*fManagerView, document);
    fCompressorToolbar = std::make_shared<CTransientToolbar>(*fManagerView, document);
    fEqualizerToolbar = std::make_shared<CEqualizerToolBar>(*fManagerView, document);
    // Needs all four rows. The listeners are added afterwards, so a notification cannot meet a
    // half-built toolbar.
    UpdateLayout();
    fDocument.AddListener(this);
    GetPreferences().AddListener(this);
  } catch (...) {
    Unregister();
    throw;
  }
}

CToolbar::~CToolbar() { Unregister(); }

void CToolbar::Unregister() noexcept {
  try {
    // Also reached when nothing was registered: the library was closed, or the constructor failed
    // early.
    fDocument.RemoveListener(this);
    // The preferences are asked for only while they exist, so a toolbar destroyed after them does
    // not touch them.
    if (HasPreferences()) GetPreferences().RemoveListener(this);
  } catch (...) {
  }
}

// Rebuilds the entries of all rows, measuring each item again. Does nothing without a manager.
void CToolbar::UpdateLayout() {
  if (!fManager) return;
  std::unique_ptr<TToolbarManagerRecord> record = ReadRecord(*fManager);
  // The entry is filled on its own and then copied into the local record. If a row throws,
  // SetToolbars is not reached and the manager keeps its former layout.
  auto fill = [&record](int index, auto& toolbar) {
    auto entry = std::make_unique<TToolbarLayoutEntry>();
    toolbar.FillToolbarLayout(*entry);
    record->entries[index] = *entry;
  };
  // The index is the place of the row in the record, so the four indexes and the count below have
  // to change together.
  fill(0, *fSliceToolbar);
  fill(1, *fEnvelopeToolbar);
  fill(2, *fCompressorToolbar);
  fill(3, *fEqualizerToolbar);
  record->count = 4;
  record->flag = 1;
  CheckControls(fManager->SetToolbars(*record));
}

void CToolbar::SetPosition(const NSCorvane::TRect& position) {
  if (!fManager) return;
  std::unique_ptr<TToolbarManagerRecord> record = ReadRecord(*fManager);
  // Only the top left corner of position is used, with fractions cut off: 12.7 becomes 12. The row
  // entries go back as they were read.
  record->left = static_cast<std::int32_t>(position.left);
  record->top = static_cast<std::int32_t>(position.top);
  record->width = kContainerWidth;
  CheckControls(fManager->SetToolbars(*record));
}

// Without a manager the caller gets a zeroed record instead of a null pointer.
std::unique_ptr<TToolbarManagerRecord> CToolbar::ReadLayoutRecord() const {
  return fManager ? ReadRecord(*fManager) : std::make_unique<TToolbarManagerRecord>();
}

float CToolbar::GetHeight() const {
  // Stands in for four rows when there is no manager. The row height is cut to a whole number
  // before multiplying, as the strips are: 30.5 gives 30 * 4 = 120, not 122.
  if (!fManager) return std::trunc(GetToolbarHeight()) * 4;
  std::int32_t height = 0;
  CheckControls(fManager->GetHeight(&height));
  return static_cast<float>(height);
}

}  // namespace NSSnipora

namespace NSSnipora::NSToolbarParts {

// Looks up each number once and returns a copy, so callers can change the text freely.
TUTF16String String(std::uint16_t number) {
  // Resource texts do not change while the program runs.
  static std::map<std::uint16_t, TUTF16String> texts;
  const auto found = texts.find(number);
  if (found != texts.end()) return found->second;
  TUTF16String text = NSLumShellUtils::GetResourceString(GetApplicationStringID(number));
  texts.emplace(number, text);
  return text;
}

TUTF16String Integer(std::int64_t value) {
  return NSTextPackageUtils::FormatLocalizedInt64(value, NSTextPackageUtils::kUseGroupingSeparators);
}

TUTF16String Decimal(double value, std::int32_t fractionDigits) {
  return NSTextPackageUtils::FormatLocalizedDouble(value, fractionDigits,
                                                   NSTextPackageUtils::kUseGroupingSeparators);
}

void SetText(NSLumControls::IStaticTextView& view, const TUTF16String& text, bool enabled) {
  NSLumControls::TStaticTextState state = NSLumControlsUtils::GetStaticTextViewState(view);
  // The view's buffer has a fixed size, so only the part of the text within that limit is
  // compared.
  const std::size_t size = std::min(text.size(), NSLumControls::kTextUnits);
  // Nothing is written when both text and enabling already match, which spares the view an update.
  if (state.enabled == (enabled ? 1 : 0) && std::u16string_view(state.text) == text.substr(0, size)) return;
  NSLumControlsUtils::CopyText(state.text, NSLumControls::kTextUnits, text);
  state.enabled = enabled ? 1 : 0;
  NSLumControlsUtils::SetStaticTextViewState(view, state);
}

// The key has to determine the text: two different texts under one key would leave the first on
// screen. Because text is a function, an unchanged key costs no formatting.
void CShownText::Show(NSLumControls::IStaticTextView& view, std::int64_t key, bool enabled,
                      const std::function<TUTF16String()>& text) {
  if (fKnown && fKey == key && fEnabled == enabled) return;
  // The text is set before the key is remembered. If this throws, the old key stays and the next
  // call tries again.
  SetText(view, text(), enabled);
  fKnown = true;
  fKey = key;
  fEnabled = enabled;
}

// The view starts at the origin, sized to the text plus extraWidth; the toolbar layout moves it
// into place.
NSLumControlsUtils::TStaticTextViewRef MakeText(NSLumShellGlue::CABCView& parent, const TUTF16String& text,
                                                std::int32_t alignment, float extraWidth, const char* name) {
  return NSLumControlsUtils::CreateFittedStaticTextView(parent, NSCorvane::TPoint(0, 0), text, alignment,
                                                        kFont, extraWidth, u"", kValue, name);
}

NSLumControlsUtils::TSeparatorLineViewRef MakeSeparator(NSLumShellGlue::CABCView& parent, const char* name) {
  // The width comes from the widget library, and the height is the row height cut to a whole
  // number, as for the strip.
  const auto width = static_cast<float>(NSLumControlsUtils::GetSeparatorLineSize(
      NSLumControls::kSeparatorVertical, NSLumControls::kSeparatorVertical));
  return NSLumControlsUtils::CreateSeparatorLineView(
      parent, NSCorvane::TRect(0, 0, width, std::trunc(GetToolbarHeight())),
      NSLumControls::kSeparatorVertical, NSLumControls::kSeparatorVertical, name);
}

// Returns the strip and also gives out its adopted view through outAdopted, which is the parent
// for the row's controls.
NSLumControlsUtils::TToolbarViewRef MakeToolbarStrip(NSLumShellGlue::CABCView& parent, float width,
                                                     NSLumShellGlue::TViewRef& outAdopted, const char* name) {
  NSLumControlsUtils::TToolbarViewRef strip = NSLumControlsUtils::CreateToolbarView(
      parent, NSCorvane::TRect(0, 0, width, std::trunc(GetToolbarHeight())), NSLumControls::kSizeNormal,
      NSLumControls::kButtonGroupToolbarStyle, name);
  NSLumShell::IView* view = nullptr;
  CheckControls(strip->GetIView(&view));
  outAdopted = NSLumShellGlue::AdoptIView(view);
  return strip;
}

// A widget view is not passed as a layoutable itself; the library supplies the one that belongs to
// it.
void Append(TToolbarLayoutEntry& entry, NSLumControls::IWidgetView& widget) {
  AppendToolbarLayoutItem(entry, *NSLumControlsUtils::GetWidgetLayoutable(widget));
}

void Append(TToolbarLayoutEntry& entry, NSLumControls::ILayoutable& layoutable) {
  AppendToolbarLayoutItem(entry, layoutable);
}

}  // namespace NSSnipora::NSToolbarParts
