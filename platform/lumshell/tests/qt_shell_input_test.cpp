// What the window's views need of the Qt shell, with real key, wheel and
// modifier input on real widgets: keypad keys apart from the main row, wheel
// notches and pixels, modifier changes, the editor's cursors, standard icons
// and toolbar images.
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/QtShellAccess.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

using namespace NSLumShell;

namespace {

// The comma expression runs setenv while the namespace constants are initialised, so the platform
// is chosen before a test first calls Shell(). With 0 as the last argument, a platform already set
// in the environment is kept.
const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

// The lambda runs once, at the first call, and later calls hand back the same pointer. A failed
// creation is noted by a check that does not stop the test, so null can come back; SetUp asserts
// against it before any view is made.
ILumShell* Shell() {
  static ILumShell* shell = [] {
    TResult result = 0;
    ILumShell* s = LumShell_Create("ILumShell", &result);
    EXPECT_EQ(result, kOK);
    return s;
  }();
  return shell;
}

// Stores key and wheel events in the order they arrive and reports each as handled. The tests
// clear or count these lists, so one input that arrived twice or not at all shows up as a wrong
// size.
class CInputView final : public CViewBehaviorBase {
 public:
  TResult KeyDown(const TKeyEvent& event, std::int32_t* outHandled) override {
    fKeys.push_back(event);
    *outHandled = 1;
    return kOK;
  }
  TResult MouseWheel(const TWheelEvent& event, std::int32_t* outHandled) override {
    fWheels.push_back(event);
    *outHandled = 1;
    return kOK;
  }
  TResult MouseMoved(const TMouseEvent&, std::int32_t, std::int32_t* outHandled) override {
    *outHandled = 1;
    return kOK;
  }
  // With fCursorId at 0 the view names no cursor and reports the request as not handled. With any
  // other id it passes on the shell's own cursor, and also the shell's result code, so an unknown
  // id surfaces as an error here.
  TResult GetCursor(const TMouseEvent&, std::int32_t, std::int32_t* outHandled,
                    ICursor** outCursor) override {
    *outHandled = 0;
    *outCursor = nullptr;
    if (fCursorId == 0) return kOK;
    *outHandled = 1;
    return Shell()->GetCursor(fCursorId, outCursor);
  }
  std::vector<TKeyEvent> fKeys;
  std::vector<TWheelEvent> fWheels;
  std::int32_t fCursorId = 0;
};

// Keeps a plain pointer to the last behaviour it made, so that a test can reach the recorded
// events. The pointer does not keep the behaviour alive and must not be used once the view is
// gone.
class CInputCreator final : public IViewCreator {
 public:
  TResult CreateBehavior(IView*, IViewBehavior** out) override {
    fView = new CInputView;
    *out = fView;
    return kOK;
  }
  CInputView* fView = nullptr;
};

// The callback carries no arguments, so the listener asks the shell for the present state each
// time. One word is stored per call, which lets a test check the number and order of the changes
// as well as the last state.
class CListener final : public IModifierKeyListener {
 public:
  TResult OnModifiersChanged() override {
    TInputState state{};
    Shell()->GetInputState(nullptr, &state);
    fWords.push_back(state.modifiers);
    return kOK;
  }
  std::vector<std::uint32_t> fWords;
};

// A modeless dialog with one focusable input view at (20, 20)-(220, 120).
class ShellInput : public ::testing::Test {
 protected:
  // The dialog is opened with kModalReturnAtOnce because a call that waited for it to close would
  // never reach the rest of the set-up.
  void SetUp() override {
    ASSERT_NE(Shell(), nullptr);
    ASSERT_EQ(Shell()->RunModalDialog(&fDialogCreator, nullptr, kModalReturnAtOnce, 0), kOK);
    fDialogCreator.fDialog->GetWindow(&fWindow);
    IView* root = nullptr;
    fWindow->GetRootView(&root);
    ASSERT_EQ(Shell()->CreateView(&fCreator, root, "input", &fView), kOK);
    TViewRecord record{};
    // The record is read before it is changed, so the fields not set here keep what the shell gave
    // them. For the same reason the flag bits are added with |= and not assigned.
    fView->GetViewRecord(&record);
    record.left = 20;
    record.top = 20;
    record.right = 220;
    record.bottom = 120;
    record.flags |= 2 | 4;
    ASSERT_EQ(fView->SetViewRecord(record), kOK);
    fWidget = NSLumShellQt::GetViewWidget(fView);
    fWidget->setFocus();
  }
  // The view goes first, while its window still stands. Closing a dialog does not delete it on the
  // spot, so the events are pumped here, while fDialogCreator still exists to count the death.
  void TearDown() override {
    fView->Destroy();
    fDialogCreator.fDialog->Close();
    Shell()->ProcessEvents();
  }
  CInputView& View() { return *fCreator.fView; }

  CCreator fDialogCreator{Shell()};
  CInputCreator fCreator;
  IWindow* fWindow = nullptr;
  IView* fView = nullptr;
  QWidget* fWidget = nullptr;
};

// The form decides what the key is compared with. With form 0, u'8' matches the character from
// either 8 key; with form 1 it matches the keypad's 8 alone. Zero initialisation ends the key text
// after its one unit.
TShortcut MakeShortcut(char16_t key, std::uint32_t modifiers, std::uint32_t form) {
  TShortcut shortcut{};
  shortcut.keyText[0] = key;
  shortcut.modifiers = modifiers;
  shortcut.form = form;
  return shortcut;
}

// Starting from -1 keeps an answer that was never written from passing for a match or for a clear
// 0; a match is exactly 1.
bool Matches(const TKeyEvent& event, const TShortcut& shortcut) {
  std::int32_t matches = -1;
  EXPECT_EQ(Shell()->EventMatchesShortcut(event, shortcut, &matches), kOK);
  return matches == 1;
}

// Each row gives the Qt key, modifiers and text that go in, then the code, character, keypad flag
// and modifier word that must come out. With NumLock off Qt reports Home for keypad 7, yet the
// view must still see '7' with the keypad flag set.
TEST_F(ShellInput, KeypadKeysAreToldFromTheMainRow) {
  struct TCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::uint32_t keyCode;
    char16_t character;
    std::uint32_t keypad;
    std::uint32_t modifierWord;
  };
  // Shift is dropped from the word when it was needed to type a plus, but kept for a letter:
  // shifted plus gives 0, shifted Q gives kModifierShift. Qt's Control modifier comes out as
  // kModifierCommand.
  const TCase cases[] = {
      {"keypad 8", Qt::Key_8, Qt::KeypadModifier, "8", '8', u'8', 1, 0},
      {"main-row 8", Qt::Key_8, Qt::NoModifier, "8", '8', u'8', 0, 0},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", kKeyKeypadEnter, 0, 1, 0},
      {"Return", Qt::Key_Return, Qt::NoModifier, "\r", kKeyReturn, 0, 0, 0},
      {"keypad 7 with NumLock off", Qt::Key_Home, Qt::KeypadModifier, "", '7', u'7', 1, 0},
      {"keypad 0 with NumLock off", Qt::Key_Insert, Qt::KeypadModifier, "", '0', u'0', 1, 0},
      {"Up", Qt::Key_Up, Qt::NoModifier, "", kKeyUp, 0xE016, 0, 0},
      {"Left", Qt::Key_Left, Qt::NoModifier, "", kKeyLeft, 0xE017, 0, 0},
      {"Right", Qt::Key_Right, Qt::NoModifier, "", kKeyRight, 0xE019, 0, 0},
      {"shifted plus", Qt::Key_Plus, Qt::ShiftModifier, "+", '+', u'+', 0, 0},
      {"Ctrl and shifted plus", Qt::Key_Plus, Qt::ShiftModifier | Qt::ControlModifier, "+", '+', u'+', 0,
       kModifierCommand},
      {"shifted letter", Qt::Key_Q, Qt::ShiftModifier, "Q", 'Q', u'Q', 0, kModifierShift},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the events of earlier rows would pile up, and both the size check and index 0
    // would speak of the wrong row.
    View().fKeys.clear();
    // The texts the window system gives (QTest would make its own).
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
    QApplication::sendEvent(fWidget, &press);
    ASSERT_EQ(View().fKeys.size(), 1u);
    const TKeyEvent& key = View().fKeys[0];
    EXPECT_EQ(key.keyCode, c.keyCode);
    EXPECT_EQ(key.text[0], c.character);
    EXPECT_EQ(key.keypad, c.keypad);
    EXPECT_EQ(key.modifiers, c.modifierWord);
  }
}

// Four presses are recorded first and then told apart by their index, so the order of sending must
// agree with the references below. Key releases add nothing, as the view records in KeyDown alone.
TEST_F(ShellInput, KeyCodeShortcutsMatchTheKeypadOnly) {
  QTest::keyClick(fWidget, Qt::Key_8, Qt::KeypadModifier);
  QTest::keyClick(fWidget, Qt::Key_8);
  QTest::keyClick(fWidget, Qt::Key_Up);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "\r");
  QApplication::sendEvent(fWidget, &enter);
  ASSERT_EQ(View().fKeys.size(), 4u);
  const TKeyEvent& keypad8 = View().fKeys[0];
  const TKeyEvent& main8 = View().fKeys[1];
  const TKeyEvent& up = View().fKeys[2];
  const TKeyEvent& keypadEnter = View().fKeys[3];
  EXPECT_TRUE(Matches(keypad8, MakeShortcut(u'8', 0, 1)));
  EXPECT_FALSE(Matches(main8, MakeShortcut(u'8', 0, 1)));
  // Both are the character '8'.
  EXPECT_TRUE(Matches(keypad8, MakeShortcut(u'8', 0, 0)));
  EXPECT_TRUE(Matches(main8, MakeShortcut(u'8', 0, 0)));
  EXPECT_TRUE(Matches(up, MakeShortcut(0xE016, 0, 0)));
  EXPECT_FALSE(Matches(up, MakeShortcut(u'8', 0, 1)));
  // In a key-code shortcut keypad Enter is written as 10. The 13 must fail even though the event
  // carried the text "\r", which is character 13.
  EXPECT_TRUE(Matches(keypadEnter, MakeShortcut(10, 0, 1)));
  EXPECT_FALSE(Matches(keypadEnter, MakeShortcut(13, 0, 1)));
}

// Qt counts 120 angle units to a notch, so 120 gives 1 and -240 gives -2. Smaller turns become
// pixels at 20 to the notch: 15 units are 2.5 pixels, sent as 2 with 0.5 kept, and the next 15
// make 3. Since the remainder passes from one event to the next, the order of the sends matters.
TEST_F(ShellInput, WheelNotchesAndPixels) {
  // A point in the widget's own coordinates; with the view's corner at (20, 20) it must arrive as
  // x = 50 in the window's content.
  const QPoint local(30, 30);
  const QPoint global = fWidget->mapToGlobal(local);
  const auto send = [&](QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(QPointF(local), QPointF(global), pixels, angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(fWidget, &wheel);
  };
  send(QPoint(), QPoint(0, 120), Qt::NoModifier);       // one notch away from the user
  send(QPoint(), QPoint(0, -240), Qt::MetaModifier);    // two notches back, zoom modifier
  send(QPoint(), QPoint(0, 15), Qt::NoModifier);        // an eighth of a notch: 2.5 pixels
  send(QPoint(), QPoint(0, 15), Qt::NoModifier);        // and 2.5 more
  // When pixels and angle are both given, the pixels win: 7 arrives as 7, and the 42 angle units
  // are not used.
  send(QPoint(0, 7), QPoint(0, 42), Qt::NoModifier);    // a touchpad's pixels
  send(QPoint(-3, 0), QPoint(-18, 0), Qt::NoModifier);  // sideways, to the right
  ASSERT_EQ(View().fWheels.size(), 6u);
  const std::vector<TWheelEvent>& w = View().fWheels;
  EXPECT_EQ(w[0].kind, kWheelNotches);
  EXPECT_EQ(w[0].deltaY, 1.0f);
  EXPECT_EQ(w[0].x, 50);  // window content
  EXPECT_EQ(w[1].kind, kWheelNotches);
  EXPECT_EQ(w[1].deltaY, -2.0f);
  // Qt's Meta modifier arrives as kModifierControl, where its Control modifier arrives as
  // kModifierCommand.
  EXPECT_EQ(w[1].modifiers, kModifierControl);
  EXPECT_EQ(w[2].kind, kWheelPixels);
  EXPECT_EQ(w[2].deltaY, 2.0f);
  EXPECT_EQ(w[3].deltaY, 3.0f);  // the half pixel carried
  EXPECT_EQ(w[4].kind, kWheelPixels);
  EXPECT_EQ(w[4].deltaY, 7.0f);
  // The sideways sign is turned round, so Qt's -3 becomes 3, while the vertical deltas above keep
  // Qt's sign.
  EXPECT_EQ(w[5].deltaX, 3.0f);
  EXPECT_EQ(w[5].deltaY, 0.0f);
}

TEST_F(ShellInput, ModifierKeysReachTheListenersOverAView) {
  CListener listener;
  ASSERT_EQ(Shell()->AddModifierKeyListener(&listener), kOK);
  // A listener can be registered once; a second attempt is refused and must not lead to double
  // calls, which the list of four words below would show.
  EXPECT_EQ(Shell()->AddModifierKeyListener(&listener), kIllegalCallSequence);
  // Listeners are told while the pointer is over a view, so it has to be put there before the
  // first key.
  QTest::mouseMove(fWidget, QPoint(40, 40));
  QTest::keyPress(fWidget, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::keyPress(fWidget, Qt::Key_Alt, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyRelease(fWidget, Qt::Key_Alt, Qt::ShiftModifier);
  QTest::keyRelease(fWidget, Qt::Key_Shift, Qt::NoModifier);
  // Each word is the state after the change: Shift down, Alt added, Alt gone, nothing held. Alt is
  // reported as kModifierControl.
  EXPECT_EQ(listener.fWords, (std::vector<std::uint32_t>{kModifierShift, kModifierShift | kModifierControl,
                                                         kModifierShift, 0}));
  // Away from every view nobody is told.
  listener.fWords.clear();
  QTest::mouseMove(fWidget->window(), QPoint(2, 2));
  // The view is told directly that the pointer has left, so the outcome does not hang on the
  // window system sending this event after the move.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(fWidget, &leave);
  QTest::keyPress(fWidget->window(), Qt::Key_Control, Qt::ControlModifier);
  QTest::keyRelease(fWidget->window(), Qt::Key_Control, Qt::NoModifier);
  EXPECT_TRUE(listener.fWords.empty());
  ASSERT_EQ(Shell()->RemoveModifierKeyListener(&listener), kOK);
  EXPECT_EQ(Shell()->RemoveModifierKeyListener(&listener), kInvalidArgument);
  // The pointer goes back over the view before the last keys, so the silence that follows comes
  // from the removal and not from where the pointer is.
  QTest::mouseMove(fWidget, QPoint(40, 40));
  QTest::keyPress(fWidget, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::keyRelease(fWidget, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_TRUE(listener.fWords.empty());
}

// Records drags and OnCaptureLost calls separately. A modifier change during a capture also comes
// through OnCaptureLost, so an entry in fLost does not by itself mean that the capture is over.
class CCapture final : public IMouseCapture {
 public:
  TResult OnMouseDown(const TMouseEvent&) override { return kOK; }
  TResult OnMouseUp(const TMouseEvent&) override { return kOK; }
  TResult OnMouseDragged(const TMouseEvent& event) override {
    fDrags.push_back(event);
    return kOK;
  }
  TResult OnCaptureLost(const TMouseEvent& event) override {
    fLost.push_back(event);
    return kOK;
  }
  TResult OnMouseWheel(const TWheelEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult OnKeyDown(const TKeyEvent&, std::int32_t* outStatus) override {
    *outStatus = kKeyNotConsumed;
    return kOK;
  }
  ICursor* GetCursor(const TMouseEvent&, TResult* outResult) override {
    *outResult = kOK;
    return nullptr;
  }
  std::vector<TMouseEvent> fDrags, fLost;
};

// The button is pressed before the capture begins. Shift then gives one OnCaptureLost call with
// the kind kMouseDrag, and the drag after it still arrives, which shows the capture going on.
// Letting Shift go gives a second call with an empty word.
TEST_F(ShellInput, ACaptureHearsModifierChangesAndDragsCarryTheWord) {
  auto* capture = new CCapture;
  QTest::mousePress(fWidget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  ASSERT_EQ(Shell()->BeginMouseCapture(capture, fWindow, fView), kOK);
  QTest::keyPress(fWidget, Qt::Key_Shift, Qt::ShiftModifier);
  // A move has no button of its own, so the button is NoButton and the held left button stands in
  // the set of buttons. The Shift state is given with the event, as the drag must carry it.
  QMouseEvent drag(QEvent::MouseMove, QPointF(60, 30), QPointF(fWidget->mapToGlobal(QPoint(60, 30))),
                   Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(fWidget, &drag);
  ASSERT_EQ(capture->fLost.size(), 1u);
  EXPECT_EQ(capture->fLost[0].modifiers, kModifierShift);
  EXPECT_EQ(capture->fLost[0].kind, kMouseDrag);
  ASSERT_EQ(capture->fDrags.size(), 1u);
  EXPECT_EQ(capture->fDrags[0].modifiers, kModifierShift);
  QTest::keyRelease(fWidget, Qt::Key_Shift, Qt::NoModifier);
  ASSERT_EQ(capture->fLost.size(), 2u);
  EXPECT_EQ(capture->fLost[1].modifiers, 0u);
  QTest::mouseRelease(fWidget, Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
  Shell()->ProcessEvents();
}

// Ids with a stock Qt cursor are checked by shape. For those drawn by the shell the shape is just
// BitmapCursor, so their pixels are looked at as well.
TEST_F(ShellInput, TheEditorsCursorsShowOverTheView) {
  struct TCase {
    std::int32_t id;
    Qt::CursorShape shape;
  };
  const TCase cases[] = {{kCursorRubberBand, Qt::CrossCursor},
                         {kCursorOpenHand, Qt::OpenHandCursor},
                         {kCursorClosedHand, Qt::ClosedHandCursor},
                         {kCursorZoomIn, Qt::BitmapCursor},
                         {kCursorZoomOut, Qt::BitmapCursor},
                         {kCursorNotAllowed, Qt::ForbiddenCursor},
                         {kCursorResizeVertical, Qt::SizeVerCursor},
                         {kCursorGrip, Qt::SizeHorCursor},
                         {kCursorPen, Qt::BitmapCursor},
                         {kCursorPointAt, Qt::PointingHandCursor},
                         {kCursorMuteSlice, Qt::BitmapCursor},
                         {kCursorLockSlice, Qt::BitmapCursor}};
  QImage zoomIn;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.id);
    View().fCursorId = c.id;
    // The cursor is asked for as the pointer moves. The x depends on the id, between 50 and 56, so
    // successive moves need not land on the same point.
    QTest::mouseMove(fWidget, QPoint(50 + c.id % 7, 50));
    // QWidget::cursor() also gives a cursor inherited from the parent; this attribute shows that
    // one was set on the view's own widget.
    ASSERT_TRUE(fWidget->testAttribute(Qt::WA_SetCursor));
    const QCursor shown = fWidget->cursor();
    EXPECT_EQ(shown.shape(), c.shape);
    if (c.shape == Qt::BitmapCursor) {
      const QImage image = shown.pixmap().toImage();
      ASSERT_FALSE(image.isNull());
      // Something drawn, and not the zoom-in glyph again for the others.
      EXPECT_NE(image, QImage(image.size(), image.format()));
      // The zoom-in row has to stay ahead of the other bitmap rows. Until it has run, zoomIn is a
      // null image, and the comparison in the other branch would pass for any glyph.
      if (c.id == kCursorZoomIn)
        zoomIn = image;
      else
        EXPECT_NE(image, zoomIn);
    }
  }
  ICursor* cursor = nullptr;
  // An id the shell does not know is refused, and the out pointer is still null afterwards.
  EXPECT_EQ(Shell()->GetCursor(1402, &cursor), kInvalidArgument);
  EXPECT_EQ(cursor, nullptr);
}

// Follows one icon from the shell to a native image, to raw pixels, and back to an icon as a
// template, comparing each stage with what Qt itself renders.
TEST(QtShellImages, StandardIconAndTemplateToolbarImages) {
  IIcon* icon = nullptr;
  EXPECT_EQ(Shell()->GetStandardIcon(3014, &icon), kInvalidArgument);
  ASSERT_EQ(Shell()->GetStandardIcon(kStandardIconNote, &icon), kOK);
  const QIcon note = NSLumShellQt::GetIconImage(icon);
  EXPECT_FALSE(note.isNull());
  EXPECT_EQ(note.pixmap(32).toImage(),
            QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32).toImage());

  INativeImageService* service = nullptr;
  ASSERT_EQ(Shell()->GetNativeImageService(&service), kOK);
  INativeImage* image = nullptr;
  ASSERT_EQ(service->CreateNativeImage(icon, &image), kOK);
  TToolbarImage pixels{};
  ASSERT_EQ(image->GetToolbarImage(&pixels), kOK);
  // The icon must come at 32 pixels or more and be square; the size found here is then used to
  // render both comparison images.
  ASSERT_GE(pixels.width, 32);
  ASSERT_EQ(pixels.width, pixels.height);
  // Blue, green, red, alpha in memory: the icon's own colours.
  const QImage source =
      note.pixmap(QSize(pixels.width, pixels.height)).toImage().convertToFormat(QImage::Format_ARGB32);
  int opaque = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      // Rows follow one another without padding: at a width of 32, the pixel x = 3, y = 2 is word
      // 67.
      const std::uint32_t word = pixels.pixels[y * pixels.width + x];
      // The word is read byte by byte because the order in memory is what is promised; shifting
      // the word would give another order on a big-endian machine.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&word);
      const QRgb expected = source.pixel(x, y);
      ASSERT_EQ(bytes[0], qBlue(expected));
      ASSERT_EQ(bytes[2], qRed(expected));
      ASSERT_EQ(bytes[3], qAlpha(expected));
      // Counting the solid pixels keeps a fully transparent image, which could agree with an
      // equally empty source, from passing.
      if (bytes[3] == 255) ++opaque;
    }
  EXPECT_GT(opaque, 0);

  // A template keeps the shape and takes the text colour.
  ASSERT_EQ(image->SetTemplate(1), kOK);
  IIcon* templated = nullptr;
  ASSERT_EQ(service->CreateImageFromNative(image, &templated), kOK);
  const QImage shape = NSLumShellQt::GetIconImage(templated)
                           .pixmap(QSize(pixels.width, pixels.height))
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
  // The expected ink is taken from the palette in force, so the test does not depend on a light or
  // dark theme.
  const QColor ink = QApplication::palette().color(QPalette::WindowText);
  for (int y = 0; y < shape.height(); ++y)
    for (int x = 0; x < shape.width(); ++x) {
      ASSERT_EQ(qAlpha(shape.pixel(x, y)), qAlpha(source.pixel(x, y)));
      // Colour is compared on solid pixels alone. A partly transparent pixel can lose precision
      // when Qt multiplies its colour by alpha and divides it out again; its alpha is still
      // checked above.
      if (qAlpha(shape.pixel(x, y)) == 255) {
        ASSERT_EQ(QColor(shape.pixel(x, y)).rgb(), ink.rgb());
      }
    }
  // The operation is handed the address of a pointer to the pixel record, so the size passed is
  // that of the pointer and not of the record.
  const void* field = &pixels;
  EXPECT_EQ(service->ToolbarOperation(&field, sizeof field), kOK);
  // A null icon is refused. The earlier image must still be in the variable after this call, as it
  // is released below.
  EXPECT_EQ(service->CreateNativeImage(nullptr, &image), kInvalidArgument);
  templated->Release();
  image->Release();
  icon->Release();
}

}  // namespace
