// The dialog that chooses the audio outputs the program plays on: a
// scrolling column of check boxes, one per pair of output channels, inside a
// list box frame. It edits a copy of the per-channel list and answers through
// its data record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/PictureViews.h"
#include "app/dialogs/SniporaDialog.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/glue/WindowGlue.h"

namespace NSSnipora {

struct CSelectActiveChannelDialogData {
  // One flag per output channel, edited in place.
  std::vector<bool>* fActiveOutputs = nullptr;
  // One name per output channel.
  std::vector<TUTF16String> fChannelNames;
  bool* fAnswer = nullptr;
};

class CSelectActiveChannelDialog final : public CSniporaModalDialog,
                                         public NSLumControls::IPushButtonViewHandler,
                                         public NSLumControls::ICheckButtonViewHandler,
                                         public NSLumControls::IScrollBarViewHandler {
 public:
  CSelectActiveChannelDialog(NSLumShell::IModalDialog* dialog, const CSelectActiveChannelDialogData& data);

  // Channels 2i and 2i + 1 (an odd last channel is a row of its own).
  std::size_t GetRowCount() const noexcept { return fCheckBoxes.size(); }
  NSLumControls::ICheckButtonView& GetCheckBox(std::size_t row) const { return *fCheckBoxes.at(row); }
  NSLumControls::IScrollBarView& GetScrollBar() const noexcept { return *fScrollBar; }
  NSLumControls::IPushButtonView& GetOKButton() const noexcept { return *fOK; }
  std::int32_t GetVisibleRows() const noexcept { return fVisibleRows; }
  float GetRowHeight() const noexcept { return fRowHeight; }

  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override {
    return NSLumShell::kOK;
  }
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView* view) override;
  NSLumShell::TResult Notify(NSLumControls::ICheckButtonView*, std::int32_t) override {
    return NSLumShell::kOK;
  }
  NSLumShell::TResult QueryTrack(NSLumControls::ICheckButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Toggled(NSLumControls::ICheckButtonView* view) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IScrollBarView*, std::int32_t* outTrack) override;
  NSLumShell::TResult TrackingStarted(NSLumControls::IScrollBarView*) override { return NSLumShell::kOK; }
  NSLumShell::TResult TrackingEnded(NSLumControls::IScrollBarView*) override { return NSLumShell::kOK; }
  NSLumShell::TResult ScrollAction(NSLumControls::IScrollBarView* view, std::int32_t part,
                                   std::int32_t amount) override;

 protected:
  void OKByUser() override { Answer(true); }
  // Escape and the close box: as Cancel.
  void CancelByUser() override { Answer(false); }

 private:
  void Answer(bool ok);
  void LayOutRows();
  // 1 both channels on, 0 both off, 2 one of them.
  std::int32_t GetRowState(std::size_t row) const;

  NSLumControlsUtils::TPushButtonViewRef fOK;
  NSLumControlsUtils::TPushButtonViewRef fCancel;
  NSLumControlsUtils::TScrollBarViewRef fScrollBar;
  std::shared_ptr<CListBoxFrameView> fListBoxFrameView;
  std::vector<NSLumControlsUtils::TCheckButtonViewRef> fCheckBoxes;
  std::vector<bool>* fActiveOutputs;
  bool* fAnswer;
  std::vector<TUTF16String> fChannelNames;
  float fRowHeight = 1;
  std::int32_t fVisibleRows = 0;
  float fFirstRowTop = 0;
};

// The list the user chose, or the one given when the dialog was cancelled.
std::vector<bool> RunSelectActiveChannelDialog(const std::vector<bool>& activeOutputs,
                                               const std::vector<TUTF16String>& channelNames);

}  // namespace NSSnipora
