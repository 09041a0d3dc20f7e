/*
 * Brings the process up, hands an application object to the shell and takes everything down again.
 * In RunApplication, opening and running sit in one try block, its handlers turn a failure into an
 * alert or swallow an abort, and the releases follow outside it, so success and caught failure
 * share one way out. The running bundle's path and info values become the code module that exists
 * during the run. A failed shell run is thrown as an exception and so reaches the same handlers.
 */
#include "app/StartUp.h"

#include <memory>
#include <optional>

#include "app/ApplicationCommands.h"
#include "app/ApplicationResourceIDs.h"
#include "app/Skin.h"
#include "app/dialogs/NoLengthSpecifiedDialog.h"
#include "document/soundfiles/FileKinds.h"
#include "engine/audio/AudioDeviceClient.h"
#include "foundation/corvane/StartUpHooks.h"
#include "foundation/corvane/Time.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/corvane/sound/LumAiffUtils.h"
#include "foundation/corvane/sound/LumWaveUtils.h"
#include "foundation/startup/ExceptionStartUp.h"
#include "gui/glue/ProgressWindow.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/graphics/LumRasterSupport.h"
#include "platform/system/FatalAlert.h"

namespace NSSnipora {
namespace {

constexpr const char* kUpgradeHeader = "Snipora requires Mac OS X 10.5 in order to run.";
constexpr const char* kUpgradeMessage = "Please upgrade your operating system.";
constexpr const char* kUnexpectedHeader = "Snipora cannot run because of an unexpected error.";

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// With LastComponent this splits "/Apps/X.app" into "/Apps" and "X.app". The parent of "/X.app" is
// "/", not empty. A trailing slash is not stripped and would leave the last component empty.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A missing key and a value of another type both give empty text, so the caller tests for empty
// alone before trying its next key.
std::string TextValue(const NSLumSystem::CBundle& bundle, const char* key) {
  const auto value = bundle.GetInfoValue(key);
  if (!value) return {};
  if (const auto* text = std::get_if<std::string>(&*value)) return *text;
  return {};
}

// The shell's run of the application object; a run that fails leaves the
// object to us and raises the shell's code.
void RunApplicationObject() {
  NSLumShell::TRunParameters parameters{};
  CopyRunParameterText(parameters.makerName, GetMakerName());
  CopyRunParameterText(parameters.applicationName, GetApplicationName());
  CopyRunParameterText(parameters.applicationTitle,
                       NSLumShellUtils::GetResourceString(GetApplicationStringID(500)));
  // Made after the texts are fetched, so an exception from the resource lookup leaves no object to
  // delete.
  NSLumShell::ILumShellRunBehavior* application = NewApplicationObject();
  const NSLumShell::TResult result = NSLumShellUtils::GetLumShell().Run(application, parameters);
  if (result != NSLumShell::kOK) {
    delete application;
    NSLumShellUtils::ThrowLumShellError(result);
  }
}

}  // namespace

void ShowStartupFailureAlert(const char* header, const char* message) {
  NSLumSystem::TFatalAlert alert;
  alert.fTitle = "Snipora";
  alert.fHeader = header;
  alert.fMessage = message;
  alert.fHasMessage = message[0] != 0;
  alert.fButton = "Quit";
  NSLumSystem::ShowFatalAlert(alert);
}

NSCorvane::TCodeModuleInfo DescribeRunningApplication() {
  NSCorvane::TCodeModuleInfo info;
  const NSCorvane::TBundleRef bundle = NSLumSystem::CBundle::GetMainBundle();
  if (!bundle) return info;
  const std::string location = bundle->GetFolderPath();
  info.parentFolder = NSLumStoreSupport::CreateDirSpecFromPath(ParentOf(location));
  info.bundleFileName = NSTextPackageUtils::UTF8ToUTF16(LastComponent(location));
  std::string name = TextValue(*bundle, NSLumSystem::kBundleNameKey);
  if (name.empty()) name = TextValue(*bundle, NSLumSystem::kBundleExecutableKey);
  info.moduleName = NSTextPackageUtils::UTF8ToUTF16(name);
  return info;
}

void CopyRunParameterText(char16_t (&slot)[256], const TUTF16String& text) {
  // One unit is kept for the terminator: a 300-unit text is cut to 255 and the zero lands in
  // slot[255].
  const std::size_t count = std::min<std::size_t>(text.size(), 255);
  std::copy_n(text.begin(), count, slot);
  slot[count] = 0;
}

void RunApplication(const TStartUpObserver& observer) {
  const auto step = [&observer](const char* name) {
    if (observer) observer(name);
  };
  step("exception start-up");
  // Lives until the function returns, so its destructor runs after the releases below; the last
  // step names that moment.
  CExceptionStartUp exceptionStartUp;
  step("early start-up hook");
  MainEarlyStartUpHook();
  try {
    step("open shell");
    NSLumShellUtils::OpenLumShell();
    NSCorvane::InitTimeServices();
    MainStartUpHook();
    step("application target");
    // Declared inside the try block, so an exception destroys the module during unwinding, before
    // a handler runs; on success the reset does it. Either way it is gone when the releases start.
    std::optional<NSCorvane::CApplicationTarget> target;
    target.emplace(DescribeRunningApplication());
    step("create skin");
    NSSniporaSkin::CreateSkin();
    step("open widgets");
    NSLumControlsUtils::OpenLumControls(NSLumShellUtils::GetLumShell());
    NSCorvane::InstallSimpleLengthyOperationWindow();
    NSSnipora::InstallNoLengthSpecifiedDialog();
    step("run");
    RunApplicationObject();
    target.reset();
  } catch (const NSVorlith::XUnsupportedFormat& e) {
    // Blames the system version only if the exception names an "interface" or "api"; other
    // unsupported formats get the general text.
    const NSVorlith::CExceptionBodyRef body(e);
    if (body.HasTargetObjectType("interface") || body.HasTargetObjectType("api"))
      ShowStartupFailureAlert(kUpgradeHeader, kUpgradeMessage);
    else
      ShowStartupFailureAlert(kUnexpectedHeader, "");
  } catch (const NSVorlith::XSilentAbort&) {
  } catch (const NSVorlith::XAbort&) {
  } catch (...) {
    ShowStartupFailureAlert(kUnexpectedHeader, "");
  }
  // Reached after a failed start too, so a release may run although its opening step never did: if
  // OpenLumShell throws, DestroySkin is still called without CreateSkin having run. The order does
  // not mirror the opening: the shell closes before the widgets.
  step("release AIFF library");
  NSLumAiffUtils::ReleaseLumAiff();
  step("release audio library");
  NSLumAudioPortUtils::ReleaseAudioPortLibrary();
  step("release file library");
  NSLumStoreSupport::ReleaseLumStore();
  step("release file kinds");
  ReleaseFileKindTable();
  step("destroy skin");
  NSSniporaSkin::DestroySkin();
  step("close shell");
  NSLumShellUtils::CloseLumShell();
  step("close raster library");
  NSCorvane::CloseLumRaster();
  step("close widgets");
  NSLumControlsUtils::CloseLumControls();
  step("shut-down hook");
  MainShutDownHook();
  step("release WAVE library");
  NSLumWaveUtils::ReleaseLumWave();
  step("exception shut-down");
}

}  // namespace NSSnipora
