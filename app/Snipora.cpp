#include "app/Snipora.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/ApplicationResourceIDs.h"
#include "app/PreferencesFile.h"
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/PreferencesDialog.h"
#include "document/SniporaDocument.h"
#include "document/preferences/Preferences.h"
#include "document/soundfiles/FileKinds.h"
#include "document/soundfiles/SoundFileReader.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/corvane/DesktopServices.h"
#include "foundation/corvane/Time.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WindowGlue.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageLib.h"
#include "mainwindow/SniporaWindow.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LaunchFiles.h"

namespace NSSnipora {
namespace {

using NSLumShell::TResult;

constexpr std::uint32_t kNoDriverChoiceModifier = 4;

constexpr std::int32_t kCommandQuit = 50001;
constexpr std::int32_t kCommandAbout = 50002;
constexpr std::int32_t kCommandOpen = 50004;
constexpr std::int32_t kCommandPreferences = 50016;

// Help commands and the strings of their addresses.
struct THelpLink {
  std::int32_t command;
  std::uint16_t string;
};
constexpr THelpLink kHelpLinks[] = {{20502, 601}, {20503, 600}, {20504, 602}, {20505, 603}, {20506, 604}};

// Alerts that name a file the open command could not open or read.
constexpr std::uint16_t kAlertCannotOpenFile = 2000;
constexpr std::uint16_t kAlertCannotReadFile = 2001;

// The opener of a help link runs on its own; how it ended is learnt here.
constexpr std::uint32_t kHelpLinkPollRate = 25;

bool gStarted = false;
bool gOpenCommandRunning = false;

void ShowApplicationAlert(std::uint16_t number) {
  NSLumShellUtils::ShowAlert(GetApplicationAlertID(number), 0);
}

void ShowFileAlert(std::uint16_t number, const std::string& path) {
  NSLumShellUtils::ShowAlertWithParameters(GetApplicationAlertID(number),
                                           {NSTextPackageUtils::UTF8ToUTF16(path)}, 0);
}

bool IsQuitting() {
  std::int32_t quitting = 0;
  NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().IsQuitting(&quitting));
  return quitting != 0;
}

// Help links whose opener still runs; polled on the shell's thread so that
// neither the window nor the opener waits for the other. Alert 1953 names a
// link whose opener failed.
class CHelpLinkWatch {
 public:
  void Add(const TUTF16String& url, std::unique_ptr<NSCorvane::COpenURL> opening) {
    fLinks.push_back({url, std::move(opening)});
    if (!fClient)
      fClient = std::make_unique<NSCorvane::CIdleClient<CHelpLinkWatch>>(kHelpLinkPollRate, this,
                                                                         &CHelpLinkWatch::Poll, false);
  }
  // Outside the idle run: the poll ends when nothing is left to watch.
  void StopWhenDone() noexcept {
    if (fLinks.empty()) fClient.reset();
  }

 private:
  void Poll() {
    std::vector<TUTF16String> failed;
    for (auto link = fLinks.begin(); link != fLinks.end();) {
      const NSCorvane::COpenURL::EState state = link->opening->Poll();
      if (state == NSCorvane::COpenURL::EState::kRunning) {
        ++link;
        continue;
      }
      if (state == NSCorvane::COpenURL::EState::kFailed) failed.push_back(link->url);
      link = fLinks.erase(link);
    }
    for (const TUTF16String& url : failed)
      NSLumShellUtils::ShowAlertWithParameters(GetApplicationAlertID(1953), {url}, 0);
  }

  struct TLink {
    TUTF16String url;
    std::unique_ptr<NSCorvane::COpenURL> opening;
  };
  std::vector<TLink> fLinks;
  std::unique_ptr<NSCorvane::CIdleClient<CHelpLinkWatch>> fClient;
};

std::unique_ptr<CHelpLinkWatch> gHelpLinks;

// Here a menu bar lives only in a window: with no window and no dialog left
// (the launch's dialog cancelled, its files failed, the last window closed)
// nothing could be chosen any more, and the program ends as desktop programs
// here do.
void QuitWhenNothingIsOpen() {
  if (!gStarted || gOpenCommandRunning) return;
  if (!NSLumShellGlue::GetDocumentWindowsZ().empty()) return;
  if (NSLumShellGlue::CABCModalDialog::GetOpenModalDialogCount() > 0) return;
  if (NSLumShellGlue::CABCModelessDialog::GetOpenModelessDialogCount() > 0) return;
  QuitApplication();
}

// Runs the work and answers the shell's code: 12000, or the translated code
// of what escaped it.
template <class F>
TResult Answer(F&& work) {
  try {
    NSVorlith::CExceptionBodyScope scope;
    try {
      work();
      return NSLumShell::kOK;
    } catch (...) {
      return NSLumShellUtils::TranslateExceptionToLumShellCode();
    }
  } catch (...) {
    return NSLumShell::kRuntimeError;
  }
}

template <class T>
bool Is(const std::exception* exception) {
  return dynamic_cast<const T*>(exception) != nullptr;
}

bool IsNoDriverChoiceModifierDown() {
  NSLumShell::TInputState state{};
  NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().GetInputState(nullptr, &state));
  return (state.modifiers & kNoDriverChoiceModifier) != 0;
}

void StopWavePlayer() { GetWavePlayer().Stop(); }

bool IsSilentOutput(const NSLumAudioPortUtils::TDriverSpecRef& driver) {
  const NSLumAudioPort2::TDriverInfo info = NSLumAudioPortUtils::GetDriverSpecInfo(driver);
  return std::u16string_view(info.type) == NSLumAudioPort2::NSSilentDriver::kDriverType;
}

}  // namespace

// ---- Allocation

void* CSnipora::operator new(std::size_t size) {
  void* memory = LumShell_New(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void CSnipora::operator delete(void* memory) noexcept { LumShell_Delete(memory); }

NSLumShell::ILumShellRunBehavior* NewApplicationObject() { return new CSnipora(); }

CSnipora::CSnipora() {
  gStarted = false;
  NSVorlith::SetExceptionResponder(this);
}

CSnipora::~CSnipora() {
  Teardown();
  fImageCache.reset();
  gStarted = false;
  if (NSVorlith::GetExceptionResponder() == this) NSVorlith::SetExceptionResponder(nullptr);
}

bool CSnipora::IsStarted() noexcept { return gStarted; }

// ---- Start and end

TResult CSnipora::OnStart() {
  gStarted = false;
  return Answer([this] {
    CreatePreferences();
    fImageCache = std::make_unique<NSCorvane::CImageCache>();
    CreateRecentlyUsedDocuments();
    GetRecentlyUsedDocuments().AddListener(this);
    NSCorvane::InstallBitmapFetcher(this);
    if (!(PreferencesFileExists() && ReadPreferencesFile())) ChooseAudioDriver();
    gStarted = true;
  });
}

void ChooseAudioDriver() {
  if (IsNoDriverChoiceModifierDown()) return;
  CAudioCardManager& manager = GetAudioCardManager();
  if (manager.IsAudioOutputActive()) return;
  NSLumAudioPortUtils::TDriverSpecList drivers;
  try {
    drivers = NSLumAudioPortUtils::GetAvailableDriverSpecs();
    NSLumAudioPortUtils::SortDriverSpecs(drivers);
  } catch (...) {
    drivers.clear();  // no list counts as no driver that runs
  }
  // The list has the sound devices first and the silent output last: it
  // runs anywhere, but nobody hears it, so falling back to it while devices
  // were there is told as nothing playing.
  bool devicesListed = false;
  for (const auto& driver : drivers) {
    bool silent = false;
    try {
      silent = IsSilentOutput(driver);
      devicesListed = devicesListed || !silent;
      // A refused switch leaves the previous driver, which may be the one
      // that plays nothing; only an accepted switch to a driver that runs counts.
      if (manager.SelectDriver(driver) && manager.IsAudioOutputActive()) {
        if (silent && devicesListed) ShowApplicationAlert(1000);
        return;
      }
    } catch (...) {
      // This one does not run; the next is tried.
    }
  }
  ShowApplicationAlert(1000);
}

TResult CSnipora::OnShutdown() {
  return Answer([this] {
    if (HasPreferences()) WritePreferencesFile();
    Teardown();
  });
}

void CSnipora::Teardown() noexcept {
  try {
    gHelpLinks.reset();
    NSCorvane::InstallBitmapFetcher(nullptr);
    CloseAllDocumentWindows();
    DestroyWavePlayer();
    DestroyAudioEngine();
    if (HasRecentlyUsedDocuments()) {
      GetRecentlyUsedDocuments().RemoveListener(this);
      DestroyRecentlyUsedDocuments();
    }
    fImageCache.reset();
    if (HasPreferences()) DestroyPreferences();
  } catch (...) {
    // The application is ending; there is nobody to tell.
  }
}

// ---- Quitting, events, menus, commands

TResult CSnipora::OnQuitRequest() {
  return Answer([] { QuitApplication(); });
}

TResult CSnipora::OnEvent(std::int32_t eventCode, std::int64_t, std::int64_t) {
  return Answer([eventCode] {
    if (IsNoDriverChoiceModifierDown()) return;
    if (eventCode != NSLumShell::kEventOpenFile) return;
    RunOpenCommand();
    QuitWhenNothingIsOpen();
  });
}

TResult CSnipora::OnReopen() {
  return Answer([] {
    RunOpenCommand();
    QuitWhenNothingIsOpen();
  });
}

TResult CSnipora::Reserved5() { return NSLumShell::kOK; }
TResult CSnipora::Reserved14() { return NSLumShell::kOK; }
TResult CSnipora::Reserved15() { return NSLumShell::kOK; }

TResult CSnipora::OnCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) {
  return Answer([&event, outHandled] {
    const std::int32_t id = event.commandID;
    bool handled = true;
    switch (id) {
      case kCommandQuit: QuitApplication(); break;
      case kCommandAbout: OpenAboutBox(); break;
      case kCommandOpen:
        StopWavePlayer();
        RunOpenCommand();
        QuitWhenNothingIsOpen();
        break;
      case kCommandPreferences: OpenPreferencesDialog(); break;
      default: {
        handled = false;
        for (const THelpLink& link : kHelpLinks) {
          if (link.command != id) continue;
          OpenHelpLink(NSLumShellUtils::GetResourceString(GetApplicationStringID(link.string)));
          handled = true;
        }
      }
    }
    if (handled && outHandled != nullptr) *outHandled = 1;
  });
}

TResult CSnipora::GetOption(std::int32_t, std::int64_t* outValue) {
  if (outValue != nullptr) *outValue = 0;
  return NSLumShell::kOK;
}

TResult CSnipora::OnIdle(std::int64_t* outNextIntervalMs) {
  return Answer([outNextIntervalMs] {
    NSCorvane::CIdleManager& idle = NSCorvane::CIdleManager::GetInstance();
    idle.RunIdle(NSCorvane::GetAbsoluteTime());
    if (gHelpLinks) gHelpLinks->StopWhenDone();
    if (outNextIntervalMs != nullptr) *outNextIntervalMs = idle.GetNextIdleInterval();
    QuitWhenNothingIsOpen();
  });
}

TResult CSnipora::BeginDrawing(NSLumShell::IDrawTools* tools, std::int64_t) {
  return Answer([tools] { NSCorvane::PushDrawContext(tools); });
}

TResult CSnipora::EndDrawing(NSLumShell::IDrawTools*) {
  return Answer([] { NSCorvane::PopDrawContext(); });
}

TResult CSnipora::OnActivate(std::int32_t state) {
  try {
    NSVorlith::CExceptionBodyScope scope;
    try {
      if (state == NSLumShell::kApplicationActivated) {
        NSLumShellUtils::InvalidateCommandStatus();
        ApplicationActivated();
      } else {
        ApplicationDeactivated();
      }
    } catch (...) {
      NSVorlith::RespondToCurrentException();
    }
  } catch (...) {
  }
  return NSLumShell::kOK;
}

TResult CSnipora::OnWidgetEvent(std::int64_t, std::int64_t) {
  // The widget library's answer does not matter to the shell.
  try {
    PassApplicationEventToWidgets();
  } catch (...) {
  }
  return NSLumShell::kOK;
}

TResult CSnipora::OnMessage(std::int32_t code, void* data) {
  return Answer([code, data] {
    if (code != NSLumShell::kMessageExportDocument) return;
    const auto number = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
    if (CSniporaWindow* window = FindWindowOfDocumentNumber(number)) window->OpenExportSettingsDialog();
  });
}

void CSnipora::OnError(TResult code) {
  try {
    NSVorlith::CExceptionBodyScope scope;
    if (code == NSLumShell::kOK) return;
    try {
      NSLumShellUtils::ThrowLumShellError(code);
    } catch (const std::exception& e) {
      Respond(&e);
    } catch (...) {
      Respond(nullptr);
    }
  } catch (...) {
  }
}

// ---- Activation

void CSnipora::ApplicationActivated() {
  if (gStarted) GetAudioCardManager().ReacquireDevice();
}

void CSnipora::ApplicationDeactivated() {
  if (gStarted) GetAudioCardManager().ReleaseDevice();
}

// ---- Recent documents, bitmaps

void CSnipora::RecentlyUsedDocumentsChanged() { NSLumShellUtils::InvalidateCommandStatus(); }

NSCorvane::TImageRef CSnipora::FetchBitmap(const NSCorvane::TPixelFormat& format,
                                           const NSCorvane::TBitmapID& id) {
  if (!fImageCache) {
    // Outside the run nothing is kept.
    NSCorvane::CImageCache none;
    return NSCorvane::FetchCachedBitmap(none, NSCorvane::GetPNGImageLib(), format, id);
  }
  return NSCorvane::FetchCachedBitmap(*fImageCache, NSCorvane::GetPNGImageLib(), format, id);
}

std::int32_t CSnipora::ReleaseBitmap(const NSCorvane::TBitmapID& id) {
  return fImageCache ? fImageCache->RemoveImage(id) : 0;
}

// ---- The exception responder

void CSnipora::RespondToException(const std::exception& exception) { Respond(&exception); }

void CSnipora::RespondToUnknownException() { Respond(nullptr); }

void CSnipora::Respond(const std::exception* exception) noexcept {
  try {
    NSVorlith::CExceptionBodyScope scope;
    if (exception == nullptr) {
      ShowApplicationAlert(2300);
      return;
    }
    const auto names = [exception](const char* target) {
      return NSVorlith::CExceptionBodyRef(*exception).HasTargetObjectType(target);
    };
    std::int32_t alert = 2300;
    if (Is<NSVorlith::XAbort>(exception) || Is<NSVorlith::XSilentAbort>(exception))
      return;
    else if (Is<NSVorlith::XVersionTooNew>(exception))
      alert = 7;
    else if (Is<NSVorlith::XNotFound>(exception))
      alert = names("audio_driver") ? 1110 : 20;
    else if (Is<NSVorlith::XResolve>(exception))
      alert = 14;
    else if (Is<NSVorlith::XLocked>(exception))
      alert = 13;
    else if (Is<NSVorlith::XNotReady>(exception))
      alert = names("audio_driver") ? 1110 : 2300;
    else if (Is<NSVorlith::XCreate>(exception))
      alert = 10;
    else if (Is<NSVorlith::XOpen>(exception))
      alert = names("audio_driver") ? 1110 : names("help_window") ? 22 : 2300;
    else if (Is<NSVorlith::XFormatViolation>(exception))
      alert = 6;
    else if (Is<NSVorlith::XWrite>(exception))
      alert = 9;
    else if (Is<NSVorlith::XRead>(exception))
      alert = 8;
    else if (Is<NSVorlith::XOutOfSpace>(exception))
      alert = names("disk") ? 3 : 2300;
    else if (Is<NSVorlith::XUnsupportedFormat>(exception))
      alert = 7;
    else if (Is<NSVorlith::XIllegalCallSequence>(exception) || Is<NSVorlith::XInvariantCorrupt>(exception))
      alert = 2300;
    else if (Is<std::runtime_error>(exception))
      alert = names("undo_step") ? 2306 : 2300;
    else if (Is<std::bad_alloc>(exception))
      alert = 0;
    ShowApplicationAlert(static_cast<std::uint16_t>(alert));
  } catch (...) {
    // An alert that cannot be shown ends the report.
  }
}

// ---- Help links

void CSnipora::OpenHelpLink(const TUTF16String& url) {
  bool started = false;
  try {
    auto opening = std::make_unique<NSCorvane::COpenURL>(url);
    if (opening->Poll() != NSCorvane::COpenURL::EState::kFailed) {
      if (!gHelpLinks) gHelpLinks = std::make_unique<CHelpLinkWatch>();
      gHelpLinks->Add(url, std::move(opening));
      started = true;
    }
  } catch (...) {
  }
  if (!started) NSLumShellUtils::ShowAlertWithParameters(GetApplicationAlertID(1953), {url}, 0);
}

// ---- Application commands

TResult CSnipora::SetUpMenus(NSLumShell::IMenuBar* menuBar) {
  return Answer([menuBar] { SetUpApplicationMenus(menuBar); });
}

void QuitApplication() {
  StopWavePlayer();
  NSLumShell::ILumShell& shell = NSLumShellUtils::GetLumShell();
  if (!IsQuitting()) NSLumShellUtils::CheckLumShellResult(shell.Quit());
  // A quit (a signal, the end of the session) does not wait for a choice of
  // files that nobody may be there to make.
  NSLumShellLaunch::CancelOpenFileDialog();
}

namespace {

// The kinds the open dialog offers: sound files and slice loops, and the
// halves of split stereo pairs.
std::vector<NSLumShellLaunch::TOpenFileFilter> MakeOpenFileFilters() {
  std::vector<NSLumShellLaunch::TOpenFileFilter> filters;
  const CFileKindTable& table = GetFileKindTable();
  for (std::size_t kind : {kFileKindWAVE, kFileKindAIFF, kFileKindQLP2, kFileKindQLP, kFileKindSNP}) {
    const TFileKindEntry& entry = table.GetEntry(kind);
    filters.push_back({entry.fDisplayName, std::u16string(entry.fFileType.extensions)});
  }
  filters.push_back({u"Split stereo pair", u".L;.R"});
  return filters;
}

}  // namespace

void RunOpenCommand() {
  if (gOpenCommandRunning) return;
  gOpenCommandRunning = true;
  try {
    StopWavePlayer();
    NSLumShellLaunch::SetOpenFileFilters(MakeOpenFileFilters());
    std::vector<std::string> paths;
    // Once a quit is under way no dialog asks, and the files not opened yet
    // stay closed: their windows would go at once, their alerts with nothing
    // behind them.
    if (!IsQuitting() && NSLumShellLaunch::RunOpenFileDialog(&paths)) {
      for (const std::string& path : paths) {
        if (IsQuitting()) break;
        OpenDocumentFromPath(path);
      }
    }
  } catch (...) {
    gOpenCommandRunning = false;
    throw;
  }
  gOpenCommandRunning = false;
}

void OpenDocumentFromPath(const std::string& path) {
  NSLumStoreSupport::TFileSpecRef file;
  std::optional<NSLumStoreSupport::COpenFile> media;
  try {
    file = NSLumStoreSupport::CreateFileSpecFromPath(path);
    media.emplace(*file);
  } catch (const std::bad_alloc&) {
    ShowApplicationAlert(0);
    return;
  } catch (...) {
    // Missing, a folder, not readable: each file that fails says so, and
    // the others still open.
    ShowFileAlert(kAlertCannotOpenFile, path);
    return;
  }
  OpenDocumentFromMedia(*media, NSTextPackageUtils::UTF8ToUTF16(path), file.get());
}

void OpenDocumentFromMedia(NSCorvane::CMedia& media, const TUTF16String& path, NSLumStore::IFileSpec* file) {
  try {
    std::unique_ptr<CABCWaveSample> sample;
    try {
      // Only a reader of the file itself finds the other half of a split
      // stereo pair.
      std::optional<CSoundFileReader> reader;
      if (file != nullptr)
        reader.emplace(*file);
      else
        reader.emplace(media);
      sample.reset(reader->ReadWaveSample(nullptr));
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      ShowFileAlert(kAlertCannotReadFile, NSTextPackageUtils::UTF16ToUTF8(path));
      return;
    }
    media.SetPosition(0);
    // The document takes the file's name; its folder is not the document's.
    const std::size_t slash = path.rfind(u'/');
    const TUTF16String name = slash == TUTF16String::npos ? path : path.substr(slash + 1);
    auto document = std::make_unique<CSniporaDocument>(sample, name, media);
    OpenDocumentWindow(document, NSTextPackageUtils::UTF16ToUTF8(path));
  } catch (const std::bad_alloc&) {
    ShowApplicationAlert(0);
  } catch (...) {
    ShowApplicationAlert(2300);
  }
}

}  // namespace NSSnipora
