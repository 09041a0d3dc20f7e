// The application object: the shell calls it through the run behaviour for
// the whole life of the application (start, shut-down, quitting, events, menus
// and commands, the idle tick, drawing brackets, activation, messages and
// errors). It is also the process-wide bitmap fetcher, the exception
// responder that turns failures reaching a callback into alerts, and the
// listener of the recent-documents list.
//
// Allocated with the shell's allocator; a successful run ends with the shell
// deleting it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "app/ApplicationCommands.h"
#include "app/RecentlyUsedDocuments.h"
#include "foundation/corvane/Media.h"
#include "foundation/vorlith/Vorlith.h"
#include "gui/graphics/ImageCache.h"
#include "platform/lumshell/LumShell.h"

namespace NSSnipora {

class CSnipora final : public NSLumShell::ILumShellRunBehavior,
                       public IRecentlyUsedDocumentsListener,
                       public NSCorvane::IBitmapFetcher,
                       public NSVorlith::IExceptionResponder {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept;

  // Installs the object as the process-wide exception responder.
  CSnipora();
  ~CSnipora() override;
  CSnipora(const CSnipora&) = delete;
  CSnipora& operator=(const CSnipora&) = delete;

  // ---- The run behaviour.
  NSLumShell::TResult OnStart() override;
  NSLumShell::TResult OnShutdown() override;
  NSLumShell::TResult OnQuitRequest() override;
  NSLumShell::TResult OnEvent(std::int32_t eventCode, std::int64_t a, std::int64_t b) override;
  NSLumShell::TResult OnReopen() override;
  NSLumShell::TResult Reserved5() override;
  NSLumShell::TResult SetUpMenus(NSLumShell::IMenuBar* menuBar) override;
  NSLumShell::TResult OnCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) override;
  NSLumShell::TResult GetOption(std::int32_t option, std::int64_t* outValue) override;
  NSLumShell::TResult OnIdle(std::int64_t* outNextIntervalMs) override;
  NSLumShell::TResult BeginDrawing(NSLumShell::IDrawTools* tools, std::int64_t reserved) override;
  NSLumShell::TResult EndDrawing(NSLumShell::IDrawTools* tools) override;
  NSLumShell::TResult OnActivate(std::int32_t state) override;
  NSLumShell::TResult OnWidgetEvent(std::int64_t a, std::int64_t b) override;
  NSLumShell::TResult Reserved14() override;
  NSLumShell::TResult Reserved15() override;
  NSLumShell::TResult OnMessage(std::int32_t code, void* data) override;
  void OnError(NSLumShell::TResult code) override;

  // ---- The other roles.
  void RecentlyUsedDocumentsChanged() override;
  NSCorvane::TImageRef FetchBitmap(const NSCorvane::TPixelFormat& format,
                                   const NSCorvane::TBitmapID& id) override;
  std::int32_t ReleaseBitmap(const NSCorvane::TBitmapID& id) override;
  void RespondToException(const std::exception& exception) override;
  void RespondToUnknownException() override;

  void ApplicationDeactivated();
  void ApplicationActivated();

  // Opens a help link; a link that cannot be opened is shown in alert 1953.
  static void OpenHelpLink(const TUTF16String& url);

  // True once OnStart has completed.
  static bool IsStarted() noexcept;

 private:
  void Teardown() noexcept;
  void Respond(const std::exception* exception) noexcept;

  std::unique_ptr<NSCorvane::CImageCache> fImageCache;
};

}  // namespace NSSnipora
