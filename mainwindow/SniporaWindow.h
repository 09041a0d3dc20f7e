// The document window: one open loop, owned by its window, shown under the
// window toolbar as the four toolbar rows and the waveform editor. The window
// follows its document, the preferences and the audio-card manager, answers
// the toolbar, and closes without asking.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/ConvertSampleFormatDialog.h"
#include "app/dialogs/ConvertToMonoDialog.h"
#include "app/dialogs/ExportSettingsDialog.h"
#include "document/SniporaDocument.h"
#include "document/preferences/Preferences.h"
#include "document/soundfiles/FileKinds.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "gui/glue/MacWindowToolbar.h"
#include "gui/glue/WindowGlue.h"
#include "platform/lumshell/LumShell.h"

namespace NSSnipora {

class CToolbar;
class CWaveformDisplayGroupView;

// Content sizes: the smallest the window may be, and a new window's size.
inline constexpr NSCorvane::TSize kMinimumWindowContentSize(740.0f, 445.0f);
inline constexpr NSCorvane::TSize kDefaultWindowSize(1065.0f, 550.0f);

// The window's toolbar items by command id.
inline constexpr std::int32_t kToolbarToolArrow = 15;
inline constexpr std::int32_t kToolbarToolMute = 16;
inline constexpr std::int32_t kToolbarToolLock = 17;
inline constexpr std::int32_t kToolbarToolPen = 18;
inline constexpr std::int32_t kToolbarPreview = 19;
inline constexpr std::int32_t kToolbarSilenceSelected = 20;
inline constexpr std::int32_t kToolbarRulerUnit = 21;
inline constexpr std::int32_t kToolbarStop = 22;
inline constexpr std::int32_t kToolbarPlayLoop = 23;
inline constexpr std::int32_t kToolbarPlayPrevious = 24;
inline constexpr std::int32_t kToolbarPlayCurrent = 25;
inline constexpr std::int32_t kToolbarPlayNext = 26;
inline constexpr std::int32_t kToolbarBars = 27;
inline constexpr std::int32_t kToolbarBeats = 28;
inline constexpr std::int32_t kToolbarTimeSignature = 29;

// The time signatures of the toolbar's pop-up, by entry index.
std::int32_t GetTimeSignatureNumerator(std::int32_t index);
std::int32_t GetTimeSignatureDenominator(std::int32_t index);
// The first entry with that signature, or -1.
std::int32_t FindTimeSignatureIndex(std::int32_t numerator, std::int32_t denominator);
// A string resource's ";"-separated entries.
std::vector<TUTF16String> GetResourceTextList(const NSCorvane::TResourceID& id);

struct CSniporaWindowData {
  std::unique_ptr<CSniporaDocument>* fDocument;
  // The file the document was read from, if any; it joins the recent
  // documents when the window goes.
  std::string fSourcePath;
};

class CSniporaWindow final : public NSLumShellGlue::CABCDocumentWindow,
                             public IMacWindowToolbarHandler,
                             public NSLumShell::ISaveAsDialogListener,
                             public IExportSettingsDialogHandler,
                             public IConvertToMonoDialogHandler,
                             public IConvertSampleFormatDialogHandler,
                             public IDocumentListener,
                             public IAudioCardManagerListener,
                             public IPreferencesListener {
 public:
  CSniporaWindow(NSLumShell::IDocumentWindow* window, const CSniporaWindowData& data);
  ~CSniporaWindow() override;

  CSniporaDocument& GetDocument() const { return *fDocument; }
  void FocusWaveformDisplay();
  void LayOutContent();

  CMacWindowToolbar& GetWindowToolbar() const { return *fWindowToolbar; }
  CToolbar& GetToolbarContainer() const { return *fToolbar; }
  CWaveformDisplayGroupView& GetWaveformDisplayGroup() const { return *fWaveformDisplayGroup; }

  // The export hand-over: the save-as choice of an audio kind waits for the
  // settings dialog, which message 1234 opens. Without a waiting choice
  // (answered already, cancelled) opening it does nothing.
  void OpenExportSettingsDialog();
  int GetExportSettingsRequests() const { return fExportSettingsRequests; }
  const NSLumStoreSupport::TFileLocation* GetPendingExportTarget() const {
    return fPendingExportTarget.get();
  }
  // Messages about a document carry this number, never its address: the
  // number of a closed document finds nothing. Unique in the process.
  std::uint64_t GetDocumentNumber() const { return fDocumentNumber; }

  // Window toolbar refreshes.
  void UpdateTransportEnabled();
  void UpdateToolbarItems();
  void UpdateToolAndRulerItems();
  void UpdateTransportSegments();

  // IMacWindowToolbarHandler
  void ToolbarCommand(std::int32_t commandID) override;
  void ToolbarPopupSelected(std::int32_t commandID, std::int64_t selectedIndex) override;
  void ToolbarTextChanged(std::int32_t commandID, const TUTF16String& text) override;
  void ToolbarTextFieldAction(std::int32_t commandID) override;

  // NSLumShell::ISaveAsDialogListener
  NSLumShell::TResult OnSave(const char* utf8Path, const NSLumShell::TSaveAsFileKind& kind) override;
  NSLumShell::TResult OnCancel() override;
  // IExportSettingsDialogHandler: the export runs with the audio renderer
  // locked; its failures are shown.
  void OnExportSettingsOK(std::int32_t sampleRate, std::int32_t bitDepth, bool alsoMidiFile) override;
  void OnExportSettingsCancel() override;
  // The sample-format dialogs' answers: the conversion runs with the audio
  // renderer locked and is one undo step.
  void OnConvertToMonoOK(std::int32_t mixType) override;
  void OnConvertToMonoCancel() override;
  void OnConvertSampleFormatOK(std::int32_t sampleRate, std::int32_t bitDepth) override;
  void OnConvertSampleFormatCancel() override;

  // The keys and the Edit menu act on the waveform: it has the focus, or
  // nothing has and the toolbar's text field is not being edited.
  bool IsWaveformKeyContext() const;

  // IDocumentListener
  void OnParametersChanged() override;
  void OnSlicesChanged() override;
  void OnWaveSampleChanged() override;
  void OnViewAttributesChanged() override;
  void OnUndoHistoryChanged() override;
  void OnNameOrModifiedChanged() override;
  void OnPlaybackStateChanged() override;
  // IAudioCardManagerListener
  void AudioCardChanged() override;
  // IPreferencesListener
  void DisplayPreferencesChanged() override;
  void PreferencesChanged() override;

 protected:
  void SizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                   std::int32_t newHeight) override;
  bool KeyDown(const NSLumShell::TKeyEvent& event) override;
  void UpdateMenus(NSLumShell::IMenuBar* menuStatus) override;
  bool Command(const NSLumShell::TCommandEvent& event) override;
  void CloseRequested(std::int32_t reason) override;

 private:
  void Build();
  void BuildWindowToolbar();
  void Unregister() noexcept;
  void AddToRecentDocuments() noexcept;
  void StopIfPlaying() noexcept;
  NSLumShell::TIntRect PlaceNewWindow() const;
  NSCorvane::TRect GetContentBounds() const;
  // No text field takes the window's plain keys.
  bool AcceptsPlainKeys() const;
  bool CanStartPlayback() const;

  std::unique_ptr<CSniporaDocument> fDocument;
  std::unique_ptr<CMacWindowToolbar> fWindowToolbar;
  std::unique_ptr<CToolbar> fToolbar;
  std::shared_ptr<CWaveformDisplayGroupView> fWaveformDisplayGroup;
  std::unique_ptr<NSLumStoreSupport::TFileLocation> fPendingExportTarget;
  NSLumShell::TFileTypeSpec fPendingExportKind{};
  std::uint64_t fDocumentNumber;
  std::string fSourcePath;
  int fExportSettingsRequests = 0;
};

// Makes the window; the document's owner is empty afterwards. Shows the
// no-loop-length hint while the preferences allow it.
void OpenDocumentWindow(std::unique_ptr<CSniporaDocument>& documentOwner, const std::string& sourcePath = {});
// The open document windows, front to back.
std::vector<CSniporaWindow*> GetSniporaWindows();
std::vector<CSniporaWindow*> GetDocumentWindows();
// The window of the document with that number, or none.
CSniporaWindow* FindWindowOfDocumentNumber(std::uint64_t number);
// Gives the waveform of the document's window the keyboard focus.
void FocusDocumentWaveform(const CSniporaDocument& document);
// Closes every document window (the application's shut-down).
void CloseAllDocumentWindows();
// Lets the document's actions find the window of a document.
void InstallDocumentWindowFinder();

}  // namespace NSSnipora
