/*
 * Shows one modeless box whose view paints a background, a version line and a window of moving
 * credits. Idle ticks turn elapsed milliseconds into a scroll position and invalidate the credits
 * window; Draw later reads that position and picks the strip of the credits picture to show.
 * gAboutBox points at the open dialog: the constructor sets it, and Close or the destructor clears
 * it, so the command can bring an existing box forward instead of making a second one.
 */
#include "app/dialogs/AboutBox.h"

#include <cmath>

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/Time.h"
#include "foundation/corvane/files/CodeModule.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/Offscreen.h"

namespace NSSnipora {
namespace {

constexpr std::uint32_t kVersionFontKind = 19858;
const NSCorvane::TRGBAColor kVersionColor{119, 119, 119, 255};
constexpr float kVersionLeft = 25, kVersionBaseline = 325;

CAboutDialog* gAboutBox = nullptr;

NSCorvane::TPixelSize BackgroundSize() {
  return NSCorvane::GetBitmapSize(GetSkinBitmapID("About_Background"));
}

}  // namespace

// ---- Contents

CAboutContents::CAboutContents(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                               const char* name)
    : CABCView(parent, frame, name),
      fBackground(GetSkinBitmapID("About_Background")),
      fCredits(GetSkinBitmapID("About_Credits")) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
  // Read once: a picture that cannot be read fails here, not on every tick.
  const float creditsHeight = static_cast<float>(NSCorvane::GetBitmapSize(fCredits).height);
  // The floor drops the fraction: a picture 600 high gives 600 + 187 + 187 - 243.1 = 730.9, so the
  // position wraps once it is past 730.
  fWrapLength = std::floor(creditsHeight + kCreditsHeight + kCreditsHeight - 243.1f);
  // Registered last: if reading the picture throws, the destructor does not run, and no
  // registration of a half-built view is left behind.
  NSCorvane::CIdleManager::GetInstance().Register(this, kIdleRateKind);
}

CAboutContents::~CAboutContents() {
  // An exception leaving a destructor would end the program, so a failing Unregister is swallowed.
  try {
    NSCorvane::CIdleManager::GetInstance().Unregister(this);
  } catch (...) {
  }
}

void CAboutContents::OnIdle() {
  const std::int64_t now = NSCorvane::GetMillisecondCount();
  // The first tick only starts the clock, so the time between construction and that tick does not
  // move the credits.
  if (fLastTickMs == 0) fLastTickMs = now;
  // A tick 100 ms after the last adds 1.5 pixels. The fraction stays in fPosition, and Draw rounds
  // it down for itself.
  fPosition += static_cast<float>(now - fLastTickMs) * kScrollPixelsPerMs;
  // After a long stall the credits go on where they would be, not past the end.
  if (fPosition > fWrapLength && fWrapLength > 0) fPosition = std::fmod(fPosition, fWrapLength);
  fLastTickMs = now;
  if (fPosition != fLastRequested) {
    fLastRequested = fPosition;
    const NSCorvane::TRect bounds = GetBounds();
    InvalidateRect(NSCorvane::TRect(bounds.left + kCreditsLeft, bounds.top + kCreditsTop,
                                    bounds.left + kCreditsLeft + kCreditsWidth,
                                    bounds.top + kCreditsTop + kCreditsHeight));
  }
}

void CAboutContents::SetScrollPosition(float position) {
  fPosition = position;
  Invalidate();
}

void CAboutContents::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const NSCorvane::TRect bounds = GetBounds();
  context.DrawBitmap(fBackground, bounds.left, bounds.top);

  if (const NSCorvane::CABCCodeModule* module = NSCorvane::CABCCodeModule::GetMainModule()) {
    const TUTF16String text =
        module->GetName() + u" " + NSLumShellUtils::FormatVersionText(module->GetVersion());
    const NSCorvane::CViewFont font(kVersionFontKind);
    const float ascent = static_cast<float>(context.GetTextMeasurer().GetFontMetrics(font).width);
    context.DrawText(text, font, kVersionColor, bounds.left + kVersionLeft,
                     bounds.top + kVersionBaseline + ascent);
  }

  float destinationY = bounds.top + kCreditsTop;
  // The credits enter at the window's bottom edge. At position 50 sourceY is -137, so the branch
  // below moves the target down by 137 and draws only the picture's first 50 rows; at 0 the height
  // is 0 and nothing is drawn; from 187 on the window is filled from row position - 187.
  float sourceY = std::floor(fPosition) - kCreditsHeight;
  float height = kCreditsHeight;
  if (sourceY < 0) {
    destinationY -= sourceY;
    height += sourceY;
    sourceY = 0;
  }
  if (height > 0)
    context.DrawBitmapPart(fCredits, bounds.left + kCreditsLeft, destinationY, 0, sourceY, kCreditsWidth,
                           height);
}

// ---- Dialog

CAboutDialog::CAboutDialog(NSLumShell::IModelessDialog* dialog, const CAboutDialogData&)
    : CABCModelessDialog(dialog, BackgroundSize().width, BackgroundSize().height,
                         NSLumShellUtils::GetResourceString(GetApplicationStringID(500))) {
  NSLumShellGlue::CABCView& root = GetRootView();
  // The root view takes its size from the window only later: the contents
  // get the window's content size at the root's corner.
  NSCorvane::TRect bounds = root.GetBounds();
  const NSCorvane::TPixelSize size = BackgroundSize();
  bounds.right = bounds.left + static_cast<float>(size.width);
  bounds.bottom = bounds.top + static_cast<float>(size.height);
  fContents = NSLumShellGlue::MakeSharedView(new CAboutContents(root, bounds, "fContents"));
  // Set last, so a constructor that throws leaves no pointer to a dead dialog.
  gAboutBox = this;
}

CAboutDialog::~CAboutDialog() { Forget(); }

void CAboutDialog::Close() {
  Forget();
  CABCModelessDialog::Close();
}

void CAboutDialog::Forget() noexcept {
  // A closed box may be destroyed after a new one has opened; its destructor must not clear the
  // new box's pointer.
  if (gAboutBox != this) return;
  gAboutBox = nullptr;
}

CAboutDialog* GetOpenAboutBox() noexcept { return gAboutBox; }

void OpenAboutBox() {
  if (CAboutDialog* open = GetOpenAboutBox()) {
    open->BringToFront();
    return;
  }
  NSLumShellGlue::OpenModelessDialog<CAboutDialog>(CAboutDialogData());
  NSLumShellUtils::InvalidateCommandStatus();
}

}  // namespace NSSnipora
