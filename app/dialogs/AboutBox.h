// The about box: a modeless dialog whose one view draws the background
// picture, the program's name and version, and the credits picture scrolling
// slowly upwards through a fixed window, driven by the idle manager.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/resources/ResourceID.h"
#include "gui/glue/WindowGlue.h"

namespace NSSnipora {

class CAboutContents final : public NSLumShellGlue::CABCView, public NSCorvane::IIdleable {
 public:
  static constexpr float kCreditsLeft = 36, kCreditsTop = 66, kCreditsWidth = 200, kCreditsHeight = 187;
  static constexpr float kScrollPixelsPerMs = 0.015f;
  static constexpr std::uint32_t kIdleRateKind = 22;

  CAboutContents(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame, const char* name);
  ~CAboutContents() override;

  void Draw(NSLumShell::IDrawTools* tools) override;
  void OnIdle() override;

  float GetScrollPosition() const noexcept { return fPosition; }
  // Puts the credits at a position, as the idle ticks would (tests).
  void SetScrollPosition(float position);
  // The position past which the credits start again from the bottom.
  float GetWrapLength() const noexcept { return fWrapLength; }

 private:
  NSCorvane::TBitmapID fBackground;
  NSCorvane::TBitmapID fCredits;
  std::int64_t fLastTickMs = 0;
  float fPosition = 0;
  float fLastRequested = 0;
  float fWrapLength = 0;
};

struct CAboutDialogData {};

class CAboutDialog final : public NSLumShellGlue::CABCModelessDialog {
 public:
  CAboutDialog(NSLumShell::IModelessDialog* dialog, const CAboutDialogData& data);
  ~CAboutDialog() override;

  // Lets the command open a new box at once, while the shell deletes this one later.
  void Close() override;
  CAboutContents& GetContents() const noexcept { return *fContents; }

 protected:
  void CloseRequested(std::int32_t) override { Close(); }

 private:
  void Forget() noexcept;

  std::shared_ptr<CAboutContents> fContents;
};

// The about command: brings the open box to the front, else opens one.
void OpenAboutBox();
CAboutDialog* GetOpenAboutBox() noexcept;

}  // namespace NSSnipora
