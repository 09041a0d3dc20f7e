/*
 * Runs the modeless preferences window, with a page of general check boxes and a page of audio
 * card settings, and keeps at most one open through a global pointer. Widgets hold no settings of
 * their own: a handler changes the preferences or sends settings to the audio card manager, and
 * Refresh or RefreshAudio copies the current state back into the widgets. Audio changes start from
 * the client's current settings, alter one value and apply the whole set. The constructor
 * registers the window as a listener last of all, and Finish undoes that once, whether Close or
 * the destructor gets there first.
 */
#include "app/dialogs/PreferencesDialog.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "app/ApplicationResourceIDs.h"
#include "app/PreferencesFile.h"
#include "app/Skin.h"
#include "app/dialogs/SelectActiveChannelDialog.h"
#include "app/dialogs/SniporaDialog.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/ResultCodes.h"
#include "gui/glue/DialogMenuIDs.h"
#include "gui/glue/ShellMenus.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/glue/WidgetEditing.h"

namespace NSSnipora {

using namespace NSLumControlsUtils;
using NSLumShell::kOK;
using NSLumShell::TResult;

namespace {

// The command UpdateMenus enables and Command answers; both must use the same id.
constexpr std::int32_t kCommandClose = 50005;

// Set as the last step of the constructor and cleared by Finish, so it is null unless a complete
// dialog is open.
CSniporaPreferencesDialog* gPreferencesDialog = nullptr;

// Handed out as a plain function, so whoever holds it keeps no pointer to a dialog. It does
// nothing when none is open.
void RefreshOpenDialogDrivers() {
  if (gPreferencesDialog) gPreferencesDialog->RefreshDriverList();
}

TUTF16String FormatCount(std::int64_t value) {
  return NSTextPackageUtils::FormatLocalizedInt64(value, NSTextPackageUtils::kUseGroupingSeparators);
}

NSCorvane::TPoint TopLeft(const NSCorvane::TRect& rect) { return NSCorvane::TPoint(rect.left, rect.top); }

// The last entry equal to the value, or -1.
template <class TList, class TValue>
std::int64_t FindLast(const TList& list, const TValue& value) {
  // Testing before the decrement lets the unsigned index reach 0 and stop there without wrapping.
  // Searching for 128 in 64, 128, 128 gives 2.
  for (std::size_t i = list.size(); i-- > 0;)
    if (static_cast<std::int64_t>(list[i]) == static_cast<std::int64_t>(value))
      return static_cast<std::int64_t>(i);
  // Callers treat -1 as no match; ToPopupIndex passes it on as no selection.
  return -1;
}

// Popups take 16-bit indexes. An index above 32767 becomes -1 too, since a plain cast could turn
// it into some other entry.
std::int16_t ToPopupIndex(std::int64_t index) {
  return index < 0 || index > 0x7FFF ? std::int16_t(-1) : static_cast<std::int16_t>(index);
}

void SetSliderRange(NSLumControls::ISliderView& fader, std::int32_t maximum, std::int32_t position,
                    bool enabled) {
  // The state is read first and written back whole, so the fields not set here keep their values.
  NSLumControls::TSliderState state = GetSliderViewState(fader);
  state.maximum = maximum;
  state.position = position;
  state.enabled = enabled ? 1 : 0;
  SetSliderViewState(fader, state);
}

// Looked up at each call and not stored, so the audio card manager must exist whenever this is
// used.
NSLumAudioPortUtils::CClient& Client() { return GetAudioCardManager().GetClient(); }

}  // namespace

NSLumAudioPortUtils::TDriverSpecList GetSelectableDriverSpecs() {
  NSLumAudioPortUtils::TDriverSpecList list = NSLumAudioPortUtils::GetAvailableDriverSpecs();
  const NSLumAudioPortUtils::TDriverSpecRef current = Client().GetCurrentDriverSpec();
  // The driver in use may be absent from the available ones. Adding it lets the popup show it as
  // selected.
  if (!NSLumAudioPortUtils::IsNullDriverSpec(current))
    NSLumAudioPortUtils::AddDriverSpecIfMissing(list, current);
  return list;
}

CSniporaPreferencesDialog* GetOpenPreferencesDialog() noexcept { return gPreferencesDialog; }

void OpenPreferencesDialog() {
  // A second request brings the open window to the front. This check is what keeps the global
  // pointer to a single dialog.
  if (CSniporaPreferencesDialog* open = GetOpenPreferencesDialog()) {
    open->BringToFront();
    return;
  }
  try {
    // Running out of memory ends in an alert. Other exceptions from building the dialog go on to
    // the caller.
    NSLumShellGlue::OpenModelessDialog<CSniporaPreferencesDialog>(CSniporaPreferencesDialogData());
  } catch (const std::bad_alloc&) {
    NSLumShellUtils::ShowAlert(GetApplicationAlertID(1), 0);
    return;
  }
  NSLumShellUtils::InvalidateCommandStatus();
}

// ---- Construction

CSniporaPreferencesDialog::CSniporaPreferencesDialog(NSLumShell::IModelessDialog* dialog,
                                                     const CSniporaPreferencesDialogData&)
    : CABCModelessDialog(dialog, NSCorvane::GetDialogSize(kPreferencesDialogID).fWidth,
                         NSCorvane::GetDialogSize(kPreferencesDialogID).fHeight,
                         NSCorvane::GetDialogTitle(kPreferencesDialogID)),
      fPreferences(GetPreferences()) {
  // The toolbar and the page holder must both exist before SelectPage, which uses them without a
  // check.
  BuildToolbar();

  const NSCorvane::CDialogResource window = NSCorvane::GetDialogResource(kPreferencesDialogID);
  const NSCorvane::CDialogResource general = NSCorvane::GetDialogResource(kPreferencesGeneralPageID);
  const NSCorvane::CDialogResource audio = NSCorvane::GetDialogResource(kPreferencesAudioPageID);
  NSLumShellGlue::CABCView& root = GetRootView();
  fPageHolder =
      CreatePagedViewFromControl(root, TopLeft(root.GetBounds()), window.GetControl(1), 2, "fPageHolder");
  // Page 0 is the general page and page 1 the audio page. The numbers must agree with kGeneralPage
  // and kAudioPage, because SelectPage passes its index on as the page number.
  for (std::int16_t page = 0; page < 2; ++page)
    fPages[static_cast<std::size_t>(page)] =
        NSLumShellGlue::AdoptIView(GetPageContentView(*fPageHolder, page));
  BuildAudioPage(audio, *fPages[1], TopLeft(GetPageContentRect(*fPageHolder, 1)));
  BuildGeneralPage(general, *fPages[0], TopLeft(GetPageContentRect(*fPageHolder, 0)));

  // The content size from before the first page is selected. SizeChanged uses it when it is told
  // an old size of 0.
  const NSLumShell::TIntRect content = FrameToContentRect(GetWindowRect());
  fContentWidth = content.right - content.left;
  fContentHeight = content.bottom - content.top;

  SelectPage(kGeneralPage);
  // Gives the widgets their real values, so it has to follow the building of both pages.
  Refresh();

  // Registering comes after the first Refresh, so a notification cannot meet missing widgets. If
  // something above throws, no listener entry and no global pointer to the unfinished dialog is
  // left behind.
  GetAudioCardManager().AddListener(this);
  fPreferences.AddListener(this);
  SetPreferencesDialogDriversRefresher(&RefreshOpenDialogDrivers);
  gPreferencesDialog = this;
}

// Covers a dialog that is deleted without Close; after Close, Finish returns at once.
CSniporaPreferencesDialog::~CSniporaPreferencesDialog() { Finish(); }

void CSniporaPreferencesDialog::BuildToolbar() {
  using TSpec = TMacWindowToolbarItemSpec;
  // The buttons use the page indexes as their ids, so SelectPage can give its index straight to
  // SelectItem.
  const std::vector<TSpec> specs = {
      TSpec::CreateButton(kGeneralPage,
                          NSSniporaSkin::GetToolbarIconIfAny(&NSSniporaSkin::GetGeneralPageToolbarIcon),
                          u"General", u"General", 1),
      TSpec::CreateButton(kAudioPage,
                          NSSniporaSkin::GetToolbarIconIfAny(&NSSniporaSkin::GetAudioPageToolbarIcon),
                          u"Audio", u"Audio", 1)};
  fToolbar = std::make_unique<CMacWindowToolbar>(
      *this, CMacWindowToolbar::kSelectableToolbar, CMacWindowToolbar::kRegularSize, true, specs,
      GetApplicationIdentifier() + u".preferenceswindow.toolbar", *this);
  fToolbar->SelectItem(fPageIndex);
}

// Creates the audio widgets from the page's resource, moved by the origin of the page content.
// GetShownText, IsControlEnabled and GetPopup use the same control ids, so a changed id must be
// changed there as well.
void CSniporaPreferencesDialog::BuildAudioPage(const NSCorvane::CDialogResource& page,
                                               NSLumShellGlue::CABCView& parent,
                                               const NSCorvane::TPoint& origin) {
  const auto text = [&](std::int32_t id, const char* name) {
    return CreateStaticTextViewFromControl(parent, origin, page.GetControl(id), TUTF16String(), 0, name);
  };
  const auto button = [&](std::int32_t id, const char* name) {
    return CreatePushButtonViewFromControl(parent, origin, page.GetControl(id), this, TUTF16String(),
                                           NSLumControls::kRoleButton, 0, name);
  };
  const auto popup = [&](std::int32_t id, const std::vector<TUTF16String>& titles, const char* name) {
    return CreatePopupButtonViewFromControl(parent, origin, page.GetControl(id), this, TUTF16String(), titles,
                                            0, 0, name);
  };

  // The popup's indexes refer to this list, so it must be filled before the popup and the two must
  // be replaced together, as RefreshDriverList does.
  fDriverList = GetSelectableDriverSpecs();
  fAudioCardDriverTitle = text(1, "fAudioCardDriverTitle");
  fAudioCardDriverPopup =
      popup(2, NSLumAudioPortUtils::GetDriverSpecNames(fDriverList), "fAudioCardDriverPopup");
  SetPopupButtonEnabled(*fAudioCardDriverPopup, !fDriverList.empty());
  NSCorvane::TRect stateFrame = page.GetControl(3).GetBounds();
  // This view is made directly and not from a control, so its frame has to be moved to the page's
  // origin by hand.
  stateFrame.Offset(origin.x, origin.y);
  fDriverIsWorkingBitmap = NSLumShellGlue::MakeSharedView(
      new CStaticBitmapView(parent, stateFrame, GetSkinBitmapID("CheckOK"), "fDriverIsWorkingBitmap"));
  fAudioCardGroupBox =
      CreateGroupBoxViewFromControl(parent, origin, page.GetControl(4), 0, 0, "fAudioCardGroupBox");
  fSampleRateTitle = text(5, "fSampleRateTitle");
  // The single entry is a filler; RefreshAudio puts in the real rates during the first Refresh.
  // The clock source popup is treated the same way.
  fSampleRatePopup = popup(6, {u"dummy"}, "fSampleRatePopup");
  fBufferSizeTitle = text(7, "fBufferSizeTitle");
  fBufferSizeFader = CreateSliderViewFromControl(parent, origin, page.GetControl(8), this, TUTF16String(),
                                                 100, 0, 0, "fBufferSizeFader");
  fBufferSizeText = text(9, "fBufferSizeText");
  fBufferSizeUpDown =
      CreateUpDownButtonViewFromControl(parent, origin, page.GetControl(10), this, 0, "fBufferSizeUpDown");
  fLatencyTitle = text(11, "fLatencyTitle");
  fLatencyText = text(12, "fLatencyText");
  fActiveChannelsTitle = text(13, "fActiveChannelsTitle");
  fActiveChannelsText = text(14, "fActiveChannelsText");
  fActiveChannelsButton = button(15, "fActiveChannelsButton");
  fClockSourceTitle = text(17, "fClockSourceTitle");
  fClockSourcePopup = popup(18, {u"dummy"}, "fClockSourcePopup");
  fControlPanelButton = button(16, "fControlPanelButton");
  // Kept from the resource because RefreshAudio overwrites the shown text. The widget would have
  // no placeholders left for the second refresh.
  fActiveChannelsTemplate = page.GetControl(14).GetTitle();
}

void CSniporaPreferencesDialog::BuildGeneralPage(const NSCorvane::CDialogResource& page,
                                                 NSLumShellGlue::CABCView& parent,
                                                 const NSCorvane::TPoint& origin) {
  // Their values come with the first Refresh.
  const auto check = [&](std::int32_t id, const char* name) {
    return CreateCheckButtonViewFromControl(parent, origin, page.GetControl(id), this, TUTF16String(), 0,
                                            name);
  };
  fAlwaysMoveLeftLocatorToFirstSliceCheckBox = check(1, "fAlwaysMoveLeftLocatorToFirstSliceCheckBox");
  fDefaultBarsToOneCheckBox = check(2, "fDefaultBarsToOneCheckBox");
  fCropToLoopWhenTransmitAsOneSample = check(3, "fCropToLoopWhenTransmitAsOneSample");
  fViewStereoFilesAsSumOfLRCheckBox = check(4, "fViewStereoFilesAsSumOfLRCheckBox");
}

// ---- Pages and window

void CSniporaPreferencesDialog::SelectPage(std::int32_t index) {
  // An unknown index changes nothing, so the page, the toolbar and the window size stay in step.
  if (index != kGeneralPage && index != kAudioPage) return;
  fPageIndex = index;
  NSLumControls::TPagedViewState pages = GetPagedViewState(*fPageHolder);
  pages.selectedPage = static_cast<std::int16_t>(index);
  SetPagedViewState(*fPageHolder, pages);
  fToolbar->SelectItem(index);

  const NSCorvane::TResourceID& pageID =
      index == kGeneralPage ? kPreferencesGeneralPageID : kPreferencesAudioPageID;
  const TUTF16String title = index == kGeneralPage ? u"General" : u"Audio";
  const NSCorvane::TIntSize size = NSCorvane::GetDialogSize(pageID);
  NSLumShell::TWindowProperties properties = GetWindowProperties();
  CopyText(properties.title, 1023, title);
  // The page's size is that of the content, while the window properties hold the outer frame. The
  // frame is converted to content, resized and converted back.
  NSLumShell::TIntRect content = FrameToContentRect(NSLumShell::TIntRect{
      properties.frameLeft, properties.frameTop, properties.frameRight, properties.frameBottom});
  // The left and top edges stay where they are. Content at 100, 150 with a page of 480 by 300 gets
  // its right edge at 580 and its bottom at 450.
  content.right = content.left + size.fWidth;
  content.bottom = content.top + size.fHeight;
  const NSLumShell::TIntRect frame = ContentToFrameRect(content);
  properties.frameLeft = frame.left;
  properties.frameTop = frame.top;
  properties.frameRight = frame.right;
  properties.frameBottom = frame.bottom;
  properties.minWidth = properties.minHeight = properties.maxWidth = properties.maxHeight = 0;
  SetWindowProperties(properties);
}

void CSniporaPreferencesDialog::SizeChanged(std::int32_t oldWidth, std::int32_t oldHeight,
                                            std::int32_t newWidth, std::int32_t newHeight) {
  // A size change can arrive before the constructor has made the page holder; there is nothing to
  // adjust then.
  if (!fPageHolder) return;
  // An old size of 0 is replaced by the content size noted in the constructor. From 0 to 480 with
  // a noted width of 400, the pages grow by 80 and not by 480.
  const float dx = static_cast<float>(newWidth - (oldWidth == 0 ? fContentWidth : oldWidth));
  const float dy = static_cast<float>(newHeight - (oldHeight == 0 ? fContentHeight : oldHeight));
  NSLumControls::TPagedViewState pages = GetPagedViewState(*fPageHolder);
  NSCorvane::TRect rect = ToRect(pages.frame);
  AdjustRectForSizeChange(rect, kGrowWithSize, kGrowWithSize, dx, dy);
  pages.frame = ToFrame(rect);
  SetPagedViewState(*fPageHolder, pages);
}

bool CSniporaPreferencesDialog::KeyDown(const NSLumShell::TKeyEvent& event) {
  // No menu bar of its own: the close shortcut is a key of the window.
  std::uint32_t command = 0;
  // The shell is asked which modifier stands for the command key, so the shortcut is not tied to
  // one platform's key.
  NSLumShellUtils::CheckLumShellResult(
      NSLumShellUtils::GetLumShell().TranslateModifierCode(NSLumShell::kModifierCodeCommand, &command));
  const bool closeKey = NSLumShellUtils::IsKeyPressEvent(event, u'w', command);
  // Both the close shortcut and the cancel key close the window. Other keys are reported as not
  // handled.
  if (!closeKey && !NSLumShellUtils::IsCancelKeyEvent(event)) return false;
  Close();
  return true;
}

void CSniporaPreferencesDialog::UpdateMenus(NSLumShell::IMenuBar* menuStatus) {
  if (!menuStatus) return;
  for (std::int32_t menu = 0; menu <= 9; ++menu) {
    std::int32_t count = 0;
    // A menu that cannot be read or has no items is passed over, and the search goes on with the
    // next one.
    if (menuStatus->GetItemCount(menu, &count) != kOK || count <= 0) continue;
    std::vector<NSLumShell::TMenuItem> items = NSLumShellUtils::GetMenuItems(*menuStatus, menu);
    if (NSLumShellUtils::FindMenuItem(items, kCommandClose) < 0) continue;
    NSLumShellUtils::SetMenuItemEnabled(items, kCommandClose, true);
    // Just the menus that contain the close command are written back; the others are left as they
    // were.
    NSLumShellUtils::SetMenuItems(*menuStatus, menu, items);
  }
}

bool CSniporaPreferencesDialog::Command(const NSLumShell::TCommandEvent& event) {
  // Returning false tells the caller that the command was not dealt with here.
  if (event.commandID != kCommandClose) return false;
  CloseRequested(0);
  return true;
}

// The request's argument makes no difference: the close command, the keys and a request from
// outside all end in Close.
void CSniporaPreferencesDialog::CloseRequested(std::int32_t) { Close(); }

void CSniporaPreferencesDialog::Close() {
  // Finish goes first, so preferences are written and listeners removed while the dialog is still
  // whole.
  Finish();
  CABCModelessDialog::Close();
}

// The clean-up shared by Close and the destructor. It must not throw, so a failure to write the
// preferences is dropped and the rest of the clean-up still runs.
void CSniporaPreferencesDialog::Finish() noexcept {
  if (fFinished) return;
  // Set before the work starts, so a second call, even one made during the work, returns at once.
  fFinished = true;
  try {
    // At shut-down the models may be gone before the shell deletes the dialog.
    if (HasPreferences() && HasAudioCardManager()) WritePreferencesFile();
  } catch (...) {
  }
  // The pointer and the refresher are cleared together, and only if they belong to this dialog, so
  // another dialog's registration is left alone.
  if (gPreferencesDialog == this) {
    gPreferencesDialog = nullptr;
    SetPreferencesDialogDriversRefresher(nullptr);
  }
  UnregisterListeners();
}

void CSniporaPreferencesDialog::UnregisterListeners() noexcept {
  try {
    // Each model is checked separately, because one may still exist when the other has gone. The
    // dialog must be removed from those that remain, or they would notify a deleted object.
    if (HasAudioCardManager()) GetAudioCardManager().RemoveListener(this);
    if (HasPreferences()) GetPreferences().RemoveListener(this);
  } catch (...) {
  }
}

// ---- Refresh

void CSniporaPreferencesDialog::Refresh() {
  // The boxes are set from the preferences and not the other way round, so this also corrects a
  // box that shows something else.
  SetCheckButtonValue(*fAlwaysMoveLeftLocatorToFirstSliceCheckBox,
                      fPreferences.GetAlwaysMoveLeftLocatorToFirstSlice() ? 1 : 0);
  SetCheckButtonValue(*fDefaultBarsToOneCheckBox, fPreferences.GetDefaultBarsToOne() ? 1 : 0);
  SetCheckButtonValue(*fCropToLoopWhenTransmitAsOneSample,
                      fPreferences.GetCropToLoopWhenTransmitAsOneSample() ? 1 : 0);
  SetCheckButtonValue(*fViewStereoFilesAsSumOfLRCheckBox, fPreferences.GetViewStereoFilesAsSumOfLR() ? 1 : 0);
  RefreshAudio();
}

// Used when the set of drivers may have changed. The list and the popup's items are replaced
// together before Refresh, because RefreshAudio looks up the current driver in fDriverList.
void CSniporaPreferencesDialog::RefreshDriverList() {
  fDriverList = GetSelectableDriverSpecs();
  SetPopupButtonItems(*fAudioCardDriverPopup, NSLumAudioPortUtils::GetDriverSpecNames(fDriverList),
                      NSLumAudioPortUtils::FindDriverSpec(Client().GetCurrentDriverSpec(), fDriverList));
  SetPopupButtonEnabled(*fAudioCardDriverPopup, !fDriverList.empty());
  Refresh();
}

// Brings the audio page in line with the client in two stages. First all driver-dependent widgets
// are switched by whether the driver runs; then each section fills in its values and may switch
// its own widgets off, but does not switch them on again.
void CSniporaPreferencesDialog::RefreshAudio() {
  NSLumAudioPortUtils::CClient& client = Client();
  const NSLumAudioPortUtils::TDriverSettings settings = client.ReadSettings();
  const NSLumAudioPortUtils::TDriverSpecRef current = client.GetCurrentDriverSpec();
  SetPopupButtonSelectedIndex(*fAudioCardDriverPopup,
                              NSLumAudioPortUtils::FindDriverSpec(current, fDriverList));

  // There are three cases: no driver shows no mark, a running driver shows the good mark, and a
  // chosen driver that is not running shows the bad one. The widgets are enabled for the running
  // driver alone.
  bool active = false;
  if (NSLumAudioPortUtils::IsNullDriverSpec(current)) {
    fDriverIsWorkingBitmap->SetBitmap(NSCorvane::TBitmapID());
  } else if (client.IsDriverRunning()) {
    fDriverIsWorkingBitmap->SetBitmap(GetSkinBitmapID("CheckOK"));
    active = true;
  } else {
    fDriverIsWorkingBitmap->SetBitmap(GetSkinBitmapID("CheckNotOK"));
  }

  for (const auto* title : {&fSampleRateTitle, &fBufferSizeTitle, &fBufferSizeText, &fLatencyTitle,
                            &fLatencyText, &fActiveChannelsTitle, &fActiveChannelsText, &fClockSourceTitle})
    SetStaticTextEnabled(**title, active);
  SetPopupButtonEnabled(*fSampleRatePopup, active);
  SetSliderEnabled(*fBufferSizeFader, active);
  SetUpDownButtonEnabled(*fBufferSizeUpDown, active);
  SetPushButtonEnabled(*fActiveChannelsButton, active);
  SetPopupButtonEnabled(*fClockSourcePopup, active);
  SetPushButtonEnabled(*fControlPanelButton, active);

  // Buffer size.
  std::vector<std::int32_t> sizes;
  client.GetBufferSizes(sizes);
  const std::int64_t sizeIndex = FindLast(sizes, settings.GetBufferSize());
  // The slider runs over positions in the list and not over the sizes themselves. With 64, 128 and
  // 256 and a current size of 128, the maximum is 2 and the position 1.
  if (sizes.size() > 1) {
    SetSliderRange(*fBufferSizeFader, static_cast<std::int32_t>(sizes.size() - 1),
                   static_cast<std::int32_t>(sizeIndex), active);
  } else {
    // With one size or none there is nothing to choose. The maximum is still 1, so the disabled
    // slider has a range that is not empty.
    SetSliderRange(*fBufferSizeFader, 1, 0, false);
    SetUpDownButtonEnabled(*fBufferSizeUpDown, false);
  }
  // The text shows the size from the settings, so it is right even if the list does not contain
  // that size.
  SetStaticTextViewText(*fBufferSizeText, FormatCount(settings.GetBufferSize()));

  // Sample rate.
  std::vector<std::int32_t> rates;
  client.GetSampleRates(rates);
  // A current rate that is missing from the list gives -1 and leaves the popup without a
  // selection.
  SetPopupButtonItems(*fSampleRatePopup, FormatIntegerItems(rates),
                      ToPopupIndex(FindLast(rates, settings.GetSampleRate())));
  if (rates.empty()) SetPopupButtonEnabled(*fSampleRatePopup, false);

  // Latency, in whole milliseconds.
  const std::int64_t milliseconds = client.GetOutputLatency() / 1000;
  SetStaticTextViewText(*fLatencyText, milliseconds >= 1 ? FormatCount(milliseconds) + u" ms"
                                                         : u"< " + FormatCount(1) + u" ms");

  // Active outputs: the list has one flag per channel; the channel dialog
  // shows them in pairs.
  const std::vector<bool> outputs = settings.GetActiveOutputChannels();
  const auto activeCount = std::count(outputs.begin(), outputs.end(), true);
  // With two outputs or fewer there is no second pair to choose, so the button stays off even when
  // the driver allows a choice.
  if (!NSLumAudioPortUtils::CanSelectOutputChannels(current) || outputs.size() <= 2)
    SetPushButtonEnabled(*fActiveChannelsButton, false);
  // Starts from the stored template each time; the first placeholder takes the number of active
  // outputs, the second the number of all outputs.
  SetStaticTextViewText(*fActiveChannelsText, NSTextPackageUtils::ReplacePlaceholders(
                                                  fActiveChannelsTemplate,
                                                  {FormatCount(activeCount),
                                                   FormatCount(static_cast<std::int64_t>(outputs.size()))}));

  // Clock source.
  std::vector<TUTF16String> clocks;
  client.GetClockSourceNames(clocks);
  std::int16_t clock = static_cast<std::int16_t>(settings.GetClockSourceIndex());
  // An index outside the list falls back to the first clock source. For an empty list the next
  // line passes -1 instead.
  if (clock < 0 || static_cast<std::size_t>(clock) >= clocks.size()) clock = 0;
  SetPopupButtonItems(*fClockSourcePopup, clocks, clocks.empty() ? std::int16_t(-1) : clock);
  if (clocks.empty()) SetPopupButtonEnabled(*fClockSourcePopup, false);

  if (!client.HasControlPanel()) SetPushButtonEnabled(*fControlPanelButton, false);
}

// Takes the control ids of the audio page's resource. An id that is not one of its static texts
// raises std::out_of_range.
TUTF16String CSniporaPreferencesDialog::GetShownText(std::int32_t controlID) const {
  const std::pair<std::int32_t, NSLumControls::IStaticTextView*> texts[] = {
      {1, fAudioCardDriverTitle.get()}, {5, fSampleRateTitle.get()},     {7, fBufferSizeTitle.get()},
      {9, fBufferSizeText.get()},       {11, fLatencyTitle.get()},       {12, fLatencyText.get()},
      {13, fActiveChannelsTitle.get()}, {14, fActiveChannelsText.get()}, {17, fClockSourceTitle.get()}};
  for (const auto& [id, view] : texts)
    if (id == controlID) return GetStaticTextViewState(*view).text;
  throw std::out_of_range("no static text of that id");
}

// Reads the state from the widget itself, so it reports what RefreshAudio really left there. Id 1,
// the driver title, raises std::out_of_range here although GetShownText knows it; RefreshAudio
// does not switch that title.
bool CSniporaPreferencesDialog::IsControlEnabled(std::int32_t controlID) const {
  switch (controlID) {
    case 2:
    case 6:
    case 18: return GetPopupButtonViewState(GetPopup(controlID)).enabled != 0;
    case 8: return GetSliderViewState(*fBufferSizeFader).enabled != 0;
    case 10: return GetUpDownButtonViewState(*fBufferSizeUpDown).enabled != 0;
    case 15: return GetPushButtonViewState(*fActiveChannelsButton).enabled != 0;
    case 16: return GetPushButtonViewState(*fControlPanelButton).enabled != 0;
    default: break;
  }
  const std::pair<std::int32_t, NSLumControls::IStaticTextView*> texts[] = {
      {5, fSampleRateTitle.get()},     {7, fBufferSizeTitle.get()},  {9, fBufferSizeText.get()},
      {11, fLatencyTitle.get()},       {12, fLatencyText.get()},     {13, fActiveChannelsTitle.get()},
      {14, fActiveChannelsText.get()}, {17, fClockSourceTitle.get()}};
  for (const auto& [id, view] : texts)
    if (id == controlID) return GetStaticTextViewState(*view).enabled != 0;
  throw std::out_of_range("no control of that id");
}

// The popups by control id; other ids raise std::out_of_range.
NSLumControls::IPopupButtonView& CSniporaPreferencesDialog::GetPopup(std::int32_t controlID) const {
  switch (controlID) {
    case 2: return *fAudioCardDriverPopup;
    case 6: return *fSampleRatePopup;
    case 18: return *fClockSourcePopup;
    default: throw std::out_of_range("no popup of that id");
  }
}

// ---- Widget handlers

TResult CSniporaPreferencesDialog::QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) {
  // The push button, popup, arrow, check box and slider overloads all give the same answer.
  return AnswerTrackAsClick(outTrack);
}
TResult CSniporaPreferencesDialog::QueryTrack(NSLumControls::IPopupButtonView*, std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
TResult CSniporaPreferencesDialog::QueryTrack(NSLumControls::IUpDownButtonView*, std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
TResult CSniporaPreferencesDialog::QueryTrack(NSLumControls::ICheckButtonView*, std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
TResult CSniporaPreferencesDialog::QueryTrack(NSLumControls::ISliderView*, std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}

// Inverts the stored preference and does not read the box. A box that is out of step with its
// preference would therefore still invert the stored value. A view that is none of the four
// changes nothing.
TResult CSniporaPreferencesDialog::Toggled(NSLumControls::ICheckButtonView* view) {
  return AnswerWidgetCallback([&] {
    CPreferences& p = fPreferences;
    if (view == fAlwaysMoveLeftLocatorToFirstSliceCheckBox.get())
      p.SetAlwaysMoveLeftLocatorToFirstSlice(!p.GetAlwaysMoveLeftLocatorToFirstSlice());
    else if (view == fDefaultBarsToOneCheckBox.get())
      p.SetDefaultBarsToOne(!p.GetDefaultBarsToOne());
    else if (view == fCropToLoopWhenTransmitAsOneSample.get())
      p.SetCropToLoopWhenTransmitAsOneSample(!p.GetCropToLoopWhenTransmitAsOneSample());
    else if (view == fViewStereoFilesAsSumOfLRCheckBox.get())
      p.SetViewStereoFilesAsSumOfLR(!p.GetViewStereoFilesAsSumOfLR());
  });
}

TResult CSniporaPreferencesDialog::SelectionChanged(NSLumControls::IPopupButtonView* view,
                                                    std::int16_t index) {
  return AnswerWidgetCallback([&] {
    CAudioCardManager& manager = GetAudioCardManager();
    if (view == fAudioCardDriverPopup.get()) {
      // The popup shows the driver actually in use afterwards, switched or not.
      try {
        manager.SelectDriver(NSLumAudioPortUtils::GetDriverSpecAt(fDriverList, index));
      } catch (...) {
        // A failed switch may have left a different driver in use, or none, so the page is read
        // again before the error goes on to the callback wrapper.
        RefreshDriverList();
        throw;
      }
      RefreshDriverList();
      // A driver change ends here; the settings below belong to the driver that is already in use.
      return;
    }
    // Starting from the current settings keeps the values that the chosen popup does not cover.
    NSLumAudioPortUtils::TDriverSettings settings = Client().ReadSettings();
    // An index past the list picks its last entry.
    const auto pick = [index](std::size_t count) {
      // The unsigned cast makes -1 into 65535, so a negative index also picks the last entry. With
      // 3 entries, 5 and -1 both give 2. The count must not be 0, or count - 1 would wrap, which
      // is why both callers return early on an empty list.
      return static_cast<std::uint16_t>(index) >= count ? count - 1 : static_cast<std::size_t>(index);
    };
    if (view == fSampleRatePopup.get()) {
      std::vector<std::int32_t> rates;
      // The rates are asked for again, so the index is applied to what the client offers now.
      Client().GetSampleRates(rates);
      if (rates.empty()) return;
      settings.SetSampleRate(static_cast<std::uint32_t>(rates[pick(rates.size())]));
      manager.ApplySettings(settings);
    } else if (view == fClockSourcePopup.get()) {
      std::vector<TUTF16String> clocks;
      Client().GetClockSourceNames(clocks);
      if (clocks.empty()) return;
      settings.SetClockSourceIndex(static_cast<std::uint32_t>(pick(clocks.size())));
      manager.ApplySettings(settings);
    }
  });
}

// Shared by the slider and the arrows, both of which work with positions in the list of sizes.
void CSniporaPreferencesDialog::ApplyBufferSizeAt(std::int64_t index) {
  std::vector<std::int32_t> sizes;
  Client().GetBufferSizes(sizes);
  if (sizes.empty()) return;
  // Steps past either end stop at the end: with 3 sizes, 3 becomes 2 and -1 becomes 0. The empty
  // list has to be ruled out first, since the upper limit would be -1.
  index = std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(sizes.size()) - 1);
  NSLumAudioPortUtils::TDriverSettings settings = Client().ReadSettings();
  settings.SetBufferSize(static_cast<std::uint32_t>(sizes[static_cast<std::size_t>(index)]));
  GetAudioCardManager().ApplySettings(settings);
}

TResult CSniporaPreferencesDialog::SliderAction(NSLumControls::ISliderView* view, std::int32_t part,
                                                std::int32_t value) {
  return AnswerWidgetCallback([&] {
    if (view != fBufferSizeFader.get()) return;
    // A dragged thumb passes where it is; steps and pages are in the state.
    ApplyBufferSizeAt(part == NSLumControls::kSliderThumb ? value : GetSliderViewState(*view).position);
  });
}

TResult CSniporaPreferencesDialog::Stepped(NSLumControls::IUpDownButtonView* view, std::int32_t step) {
  return AnswerWidgetCallback([&] {
    if (view != fBufferSizeUpDown.get()) return;
    // The arrows have no position of their own and count from the slider's. The sum may lie
    // outside the list, because ApplyBufferSizeAt limits it.
    ApplyBufferSizeAt(static_cast<std::int64_t>(GetSliderViewState(*fBufferSizeFader).position) + step);
  });
}

TResult CSniporaPreferencesDialog::Clicked(NSLumControls::IPushButtonView* view) {
  return AnswerWidgetCallback([&] {
    if (view == fActiveChannelsButton.get()) {
      std::vector<TUTF16String> names;
      Client().GetOutputChannelNames(names);
      NSLumAudioPortUtils::TDriverSettings settings = Client().ReadSettings();
      // The channel dialog gets the current flags with the channel names, and its result replaces
      // the flags. The other values read just above are applied again as they were.
      settings.SetActiveOutputChannels(
          RunSelectActiveChannelDialog(settings.GetActiveOutputChannels(), names));
      GetAudioCardManager().ApplySettings(settings);
    } else if (view == fControlPanelButton.get()) {
      // RefreshAudio disables this button when the client has no control panel.
      GetAudioCardManager().OpenControlPanel();
    }
  });
}

}  // namespace NSSnipora
