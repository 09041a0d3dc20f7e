// The preferences dialog: a modeless window with a General and an Audio
// page, switched by a window toolbar with one button per page. Every change
// takes effect at once; the preferences file is written when the dialog
// closes. At most one exists.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/PictureViews.h"
#include "document/preferences/Preferences.h"
#include "engine/audio/AudioCardManager.h"
#include "gui/glue/MacWindowToolbar.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/glue/WindowGlue.h"

namespace NSSnipora {

// Carries no fields: the constructor takes a data record, but this dialog gets no input through
// it.
struct CSniporaPreferencesDialogData {};

// One object answers for all its widgets. The handler interfaces repeat method names such as
// Notify and QueryTrack, and the type of the view pointer picks the overload. Where several
// widgets of one kind exist, the handler has to compare the view it is given with the members
// below to know which one acted. Changes from outside arrive through the two listener interfaces
// and end in Refresh.
class CSniporaPreferencesDialog final : public NSLumShellGlue::CABCModelessDialog,
                                        public IAudioCardManagerListener,
                                        public IPreferencesListener,
                                        public IMacWindowToolbarHandler,
                                        public NSLumControls::IPushButtonViewHandler,
                                        public NSLumControls::IPopupButtonViewHandler,
                                        public NSLumControls::IUpDownButtonViewHandler,
                                        public NSLumControls::ICheckButtonViewHandler,
                                        public NSLumControls::ISliderViewHandler {
 public:
  // The page numbers double as toolbar command ids, because ToolbarCommand hands its command id to
  // SelectPage unchanged. Pressing the button with command 1 therefore opens the Audio page.
  // Renumbering a page means renumbering its toolbar button too.
  static constexpr std::int32_t kGeneralPage = 0;
  static constexpr std::int32_t kAudioPage = 1;

  CSniporaPreferencesDialog(NSLumShell::IModelessDialog* dialog, const CSniporaPreferencesDialogData& data);
  ~CSniporaPreferencesDialog() override;

  // Writes the preferences file and lets the command open a new dialog at once.
  void Close() override;
  // Pages other than 0 and 1 are ignored.
  void SelectPage(std::int32_t index);
  std::int32_t GetPageIndex() const noexcept { return fPageIndex; }
  // Reached from all three listener callbacks below, so it can run at moments the dialog did not
  // choose and more than once for the same state.
  void Refresh();
  void RefreshDriverList();

  // Returns a reference to the dialog's own list, not a copy. It must not be kept after the dialog
  // is destroyed, and a caller that needs a stable list has to copy it.
  const NSLumAudioPortUtils::TDriverSpecList& GetDriverList() const noexcept { return fDriverList; }
  // Dereferences the pointer without a check, so the toolbar has to exist by then. The same holds
  // for the other accessors here that return a dereferenced member.
  CMacWindowToolbar& GetWindowToolbar() const noexcept { return *fToolbar; }
  NSLumControls::IPagedView& GetPageHolder() const noexcept { return *fPageHolder; }
  CStaticBitmapView& GetDriverStateView() const noexcept { return *fDriverIsWorkingBitmap; }
  // The Audio page's controls by their nib ids, as the user sees them.
  TUTF16String GetShownText(std::int32_t controlID) const;
  bool IsControlEnabled(std::int32_t controlID) const;
  NSLumControls::IPopupButtonView& GetPopup(std::int32_t controlID) const;
  NSLumControls::ISliderView& GetBufferSizeFader() const noexcept { return *fBufferSizeFader; }

  // IAudioCardManagerListener, IPreferencesListener
  void AudioCardChanged() override { Refresh(); }
  // A preference change is not examined for what changed: both callbacks take the same path as a
  // change of audio card.
  void DisplayPreferencesChanged() override { Refresh(); }
  void PreferencesChanged() override { Refresh(); }

  // IMacWindowToolbarHandler
  void ToolbarCommand(std::int32_t commandID) override { SelectPage(commandID); }
  // The interface requires these three, but they do nothing: the toolbar acts on this dialog
  // through ToolbarCommand alone.
  void ToolbarPopupSelected(std::int32_t, std::int64_t) override {}
  void ToolbarTextChanged(std::int32_t, const TUTF16String&) override {}
  void ToolbarTextFieldAction(std::int32_t) override {}

  // Push buttons
  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override {
    // The notification is accepted and ignored; a button acts through Clicked.
    return NSLumShell::kOK;
  }
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  // Serves both fActiveChannelsButton and fControlPanelButton, so view is what tells them apart.
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView* view) override;
  // Popups
  NSLumShell::TResult Notify(NSLumControls::IPopupButtonView*, std::int32_t) override {
    return NSLumShell::kOK;
  }
  NSLumShell::TResult QueryTrack(NSLumControls::IPopupButtonView*, std::int32_t* outTrack) override;
  // Shared by the driver, sample rate and clock source popups. An index means nothing until view
  // has shown which popup it belongs to.
  NSLumShell::TResult SelectionChanged(NSLumControls::IPopupButtonView* view, std::int16_t index) override;
  // Up-down button
  NSLumShell::TResult Notify(NSLumControls::IUpDownButtonView*, std::int32_t) override {
    return NSLumShell::kOK;
  }
  NSLumShell::TResult QueryTrack(NSLumControls::IUpDownButtonView*, std::int32_t* outTrack) override;
  // The start and end of tracking are ignored, so nothing is held back until the mouse is
  // released; a change comes in through Stepped.
  NSLumShell::TResult TrackingStarted(NSLumControls::IUpDownButtonView*) override { return NSLumShell::kOK; }
  NSLumShell::TResult TrackingEnded(NSLumControls::IUpDownButtonView*) override { return NSLumShell::kOK; }
  NSLumShell::TResult Stepped(NSLumControls::IUpDownButtonView* view, std::int32_t step) override;
  // Check buttons
  NSLumShell::TResult Notify(NSLumControls::ICheckButtonView*, std::int32_t) override {
    return NSLumShell::kOK;
  }
  NSLumShell::TResult QueryTrack(NSLumControls::ICheckButtonView*, std::int32_t* outTrack) override;
  // Shared by the four check boxes of the General page, told apart by view.
  NSLumShell::TResult Toggled(NSLumControls::ICheckButtonView* view) override;
  // Slider
  NSLumShell::TResult Notify(NSLumControls::ISliderView*, std::int32_t) override { return NSLumShell::kOK; }
  NSLumShell::TResult QueryTrack(NSLumControls::ISliderView*, std::int32_t* outTrack) override;
  // As for the up-down button, tracking has no start or end work, and values come in through
  // SliderAction while the user drags.
  NSLumShell::TResult TrackingStarted(NSLumControls::ISliderView*) override { return NSLumShell::kOK; }
  NSLumShell::TResult TrackingEnded(NSLumControls::ISliderView*) override { return NSLumShell::kOK; }
  NSLumShell::TResult SliderAction(NSLumControls::ISliderView* view, std::int32_t part,
                                   std::int32_t value) override;

 protected:
  void SizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                   std::int32_t newHeight) override;
  bool KeyDown(const NSLumShell::TKeyEvent& event) override;
  void UpdateMenus(NSLumShell::IMenuBar* menuStatus) override;
  bool Command(const NSLumShell::TCommandEvent& event) override;
  void CloseRequested(std::int32_t reason) override;

 private:
  void BuildToolbar();
  void BuildAudioPage(const NSCorvane::CDialogResource& page, NSLumShellGlue::CABCView& parent,
                      const NSCorvane::TPoint& origin);
  void BuildGeneralPage(const NSCorvane::CDialogResource& page, NSLumShellGlue::CABCView& parent,
                        const NSCorvane::TPoint& origin);
  void RefreshAudio();
  // The listener interfaces are part of this object, so it has to be unregistered before it is
  // destroyed; a later callback would otherwise reach a dead dialog. Being noexcept, it can run
  // during destruction, but an exception that escapes it ends the program.
  void UnregisterListeners() noexcept;
  // The preferences file and the open flag, once.
  void Finish() noexcept;
  // The index is 64 bits wide, so a 32-bit position plus a 32-bit step cannot overflow on its way
  // in.
  void ApplyBufferSizeAt(std::int64_t index);

  // Owned by the dialog alone. Members are destroyed in reverse order of declaration, so the
  // toolbar goes last, after the view references below it are released.
  std::unique_ptr<CMacWindowToolbar> fToolbar;
  NSLumControlsUtils::TPagedViewRef fPageHolder;
  // Room for two pages, matching kGeneralPage and kAudioPage. A third page needs a larger array as
  // well as a new constant and toolbar command.
  std::array<NSLumShellGlue::TViewRef, 2> fPages;

  NSLumControlsUtils::TStaticTextViewRef fAudioCardDriverTitle;
  NSLumControlsUtils::TPopupButtonViewRef fAudioCardDriverPopup;
  std::shared_ptr<CStaticBitmapView> fDriverIsWorkingBitmap;
  NSLumControlsUtils::TGroupBoxViewRef fAudioCardGroupBox;
  NSLumControlsUtils::TStaticTextViewRef fSampleRateTitle;
  NSLumControlsUtils::TPopupButtonViewRef fSampleRatePopup;
  NSLumControlsUtils::TStaticTextViewRef fBufferSizeTitle;
  // The buffer size has three widgets: this slider, a text and an up-down button. A change made
  // through one has to be shown by the others too.
  NSLumControlsUtils::TSliderViewRef fBufferSizeFader;
  NSLumControlsUtils::TStaticTextViewRef fBufferSizeText;
  NSLumControlsUtils::TUpDownButtonViewRef fBufferSizeUpDown;
  NSLumControlsUtils::TStaticTextViewRef fLatencyTitle;
  NSLumControlsUtils::TStaticTextViewRef fLatencyText;
  NSLumControlsUtils::TStaticTextViewRef fActiveChannelsTitle;
  NSLumControlsUtils::TStaticTextViewRef fActiveChannelsText;
  NSLumControlsUtils::TPushButtonViewRef fActiveChannelsButton;
  NSLumControlsUtils::TStaticTextViewRef fClockSourceTitle;
  NSLumControlsUtils::TPopupButtonViewRef fClockSourcePopup;
  NSLumControlsUtils::TPushButtonViewRef fControlPanelButton;

  NSLumControlsUtils::TCheckButtonViewRef fAlwaysMoveLeftLocatorToFirstSliceCheckBox;
  NSLumControlsUtils::TCheckButtonViewRef fDefaultBarsToOneCheckBox;
  NSLumControlsUtils::TCheckButtonViewRef fCropToLoopWhenTransmitAsOneSample;
  NSLumControlsUtils::TCheckButtonViewRef fViewStereoFilesAsSumOfLRCheckBox;

  // A reference is bound once in the constructor and cannot be changed later, so the preferences
  // object must outlive the dialog.
  CPreferences& fPreferences;
  std::int32_t fPageIndex = kGeneralPage;
  TUTF16String fActiveChannelsTemplate;
  // Kept as a member because GetDriverList gives out a reference to it.
  NSLumAudioPortUtils::TDriverSpecList fDriverList;
  std::int32_t fContentWidth = 0;
  std::int32_t fContentHeight = 0;
  bool fFinished = false;
};

// The preferences command: brings the open dialog to the front, else opens
// one; running out of memory shows alert 1.
void OpenPreferencesDialog();
// The plain pointer passes no ownership. Ask again instead of storing it, since it dangles once
// the dialog is gone.
CSniporaPreferencesDialog* GetOpenPreferencesDialog() noexcept;

// What the driver popup offers: the available drivers, and the current one
// after them when it is missing and is no null driver.
NSLumAudioPortUtils::TDriverSpecList GetSelectableDriverSpecs();

}  // namespace NSSnipora
