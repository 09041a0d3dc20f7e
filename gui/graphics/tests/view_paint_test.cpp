// A view of the Qt shell paints through drawing contexts inside the run
// behaviour's drawing bracket: the paint's draw tools are bound to a canvas
// on the shell's painter, the view draws in window-content coordinates, and
// the window's screenshot (written beside the test, read back through our
// PNG glue) shows it at the chosen pixels.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageLib.h"
#include "gui/graphics/Offscreen.h"
#include "gui/graphics/tests/GraphicsTestSupport.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/tests/shell_test_support.h"

using namespace NSCorvane;
using namespace NSLumShell;
using NSGraphicsTest::ReadPixel;
using NSGraphicsTest::Word;

namespace {

constexpr TRGBAColor kBlue{30, 90, 200, 255};
constexpr TRGBAColor kYellow{250, 200, 0, 255};
constexpr TRGBAColor kBlack{0, 0, 0, 255};
constexpr TRGBAColor kRed{220, 30, 30, 255};

// What the view saw while drawing; the shell deletes the view's behaviour
// with the view, so the record lives with the test.
struct TDrawRecord {
  int draws = 0;
  std::size_t depth = 0;
  TRect clip;
  TPoint origin;
};

class CDrawnView final : public CViewBehaviorBase {
 public:
  explicit CDrawnView(TDrawRecord& record) : fRecord(record) {}
  // Exceptions are turned into result codes here, so none of them passes through the shell's
  // interface.
  TResult Draw(IDrawTools* tools) override {
    try {
      CDrawContext context(tools);
      // The depth is read inside the bracket, where the context pushed by BeginDrawing is the one
      // on the stack; the context built above does not add to it.
      fRecord.depth = GetDrawContextDepth();
      fRecord.clip = context.GetClipBounds();
      fRecord.origin = context.GetCanvasOrigin();
      // These are the view's own edges within the window, because drawing is in window-content
      // coordinates and not relative to the view.
      const TRect bounds(40, 30, 200, 100);
      context.FillRect(bounds, kBlue);
      // The frame comes after the fill and lies inside the bounds, so it replaces the outer two
      // pixels of blue.
      context.FrameRect(bounds, kBlack, 2);
      context.FillRect(TRect(50, 40, 70, 60), kYellow);
      context.DrawImage(*fPicture, 150, 40);
      context.DrawText(u"Snipora", CViewFont(kViewFontKind), TRGBAColor{255, 255, 255, 255}, 60, 90);
      // Counted last, so a draw that threw on the way does not count.
      ++fRecord.draws;
      return kOK;
    } catch (...) {
      return NSLumShellUtils::TranslateExceptionToLumShellCode();
    }
  }
  TDrawRecord& fRecord;
  std::unique_ptr<CVRAMBitmap> fPicture = NSGraphicsTest::MakeSolidBitmap(10, 10, kRed);
};

class CDrawnViewCreator final : public IViewCreator {
 public:
  TResult CreateBehavior(IView*, IViewBehavior** out) override {
    *out = new CDrawnView(fRecord);
    return kOK;
  }
  // The views write here by reference, so the creator has to outlive them; the test reads it after
  // they are gone.
  TDrawRecord fRecord;
};

// The application's part of the bracket, and the test's work on the first tick.
class CDrawingRun final : public CRunBehaviorBase {
 public:
  TResult BeginDrawing(IDrawTools* tools, std::int64_t) override {
    try {
      // The push has its counterpart in EndDrawing, and the depth is back at 0 once the run is
      // over.
      PushDrawContext(tools);
      return kOK;
    } catch (...) {
      return NSLumShellUtils::TranslateExceptionToLumShellCode();
    }
  }
  TResult EndDrawing(IDrawTools*) override {
    PopDrawContext();
    return kOK;
  }
  TResult OnIdle(std::int64_t* outNext) override {
    *outNext = 10;
    if (!fDone) {
      // Set before the work starts, because the work handles events itself and a nested tick must
      // not start it again.
      fDone = true;
      fWork();
      fShell->Quit();
    }
    return kOK;
  }
  ILumShell* fShell = nullptr;
  std::function<void()> fWork;
  bool fDone = false;
};

std::unique_ptr<CVRAMBitmap> ReadScreenshot(const std::string& path) {
  // Binary mode keeps line end translation from altering the PNG bytes.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  COwnedMemoryMedia medium(std::int64_t(bytes.size()), bytes.data());
  CRGBAScanLineWriter writer;
  GetPNGImageLib().Decode(medium, writer);
  return writer.TakeBitmap();
}

}  // namespace

TEST(ViewPaint, DrawingContextsInsideTheShellsBracket) {
  TResult result = 0;
  ILumShell* shell = LumShell_Create("ILumShell", &result);
  ASSERT_EQ(result, kOK);
  auto* run = new CDrawingRun;
  run->fShell = shell;
  CDrawnViewCreator creator;
  const std::string png = SNIPORA_VIEW_SCREENSHOT_PATH;
  bool saved = false;
  // The lambda captures locals by reference, which holds because it runs inside Run below. A
  // failed ASSERT leaves only the lambda: OnIdle still quits the shell, and saved stays false and
  // stops the test later.
  run->fWork = [&] {
    CCreator dialogCreator(shell);
    ASSERT_EQ(shell->RunModalDialog(&dialogCreator, nullptr, kModalReturnAtOnce, 0), kOK);
    IWindow* window = nullptr;
    dialogCreator.fDialog->GetWindow(&window);
    IView* root = nullptr;
    window->GetRootView(&root);
    IView* view = nullptr;
    ASSERT_EQ(shell->CreateView(&creator, root, "drawn", &view), kOK);
    TViewRecord record{};
    // The record is read first so that only the four edges change and its other fields keep their
    // values.
    view->GetViewRecord(&record);
    record.left = 40;
    record.top = 30;
    record.right = 200;
    record.bottom = 100;
    ASSERT_EQ(view->SetViewRecord(record), kOK);
    // The picture has to be saved while the view and the dialog still exist.
    saved = SaveWindowImage(window, png.c_str());
    view->Destroy();
    dialogCreator.fDialog->Close();
    shell->ProcessEvents();
  };
  ASSERT_EQ(shell->Run(run, TRunParameters{}), kOK);
  ASSERT_TRUE(saved);
  EXPECT_GT(creator.fRecord.draws, 0);
  // One context from the bracket during the draw and none after the run show that push and pop are
  // balanced.
  EXPECT_EQ(creator.fRecord.depth, 1u);
  EXPECT_EQ(GetDrawContextDepth(), 0u);
  EXPECT_EQ(creator.fRecord.origin, TPoint(40, 30));
  EXPECT_TRUE(creator.fRecord.clip.IsInside(TRect(40, 30, 200, 100)));

  const std::unique_ptr<CVRAMBitmap> shot = ReadScreenshot(png);
  ASSERT_NE(shot, nullptr);
  // Right and bottom edges are exclusive, so (199, 99) is the last pixel of the frame. (45, 35)
  // lies just within the 2 wide frame, and (120, 50) between the yellow square and the picture.
  const struct {
    std::uint32_t x, y;
    TRGBAColor color;
  } expected[] = {{45, 35, kBlue},   {40, 30, kBlack}, {199, 99, kBlack},
                  {55, 45, kYellow}, {155, 45, kRed},  {120, 50, kBlue}};
  for (const auto& e : expected) EXPECT_EQ(ReadPixel(*shot, e.x, e.y), Word(e.color)) << e.x << ", " << e.y;
  // The low byte is blue, at most 200 in the fill, so only the white text gets above 230. A lower
  // limit is used because the exact number of bright pixels depends on the font and its smoothing.
  int light = 0;
  for (std::uint32_t y = 78; y < 92; ++y)
    for (std::uint32_t x = 60; x < 110; ++x) light += (ReadPixel(*shot, x, y) & 0xFF) > 230;
  EXPECT_GT(light, 20);
}
