// The menu bar and context menus over Qt, driven by real keys and clicks.
#include "menu_test_support.h"
#include "platform/lumshell/QtMenuAccess.h"
#include "platform/lumshell/QtShellAccess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace NSMenuTests;

namespace {

// Opens a host dialog and puts a menu bar with fProgram as its handler in the dialog's window. The
// bar starts without items; each test adds what it needs and calls Settle before looking at the Qt
// side.
struct QtMenus : ::testing::Test {
  void SetUp() override {
    TResult result = 0;
    fShell = LumShell_Create("ILumShell", &result);
    ASSERT_EQ(result, kOK);
    fHost = CTestDialog::Open(*fShell, 320, 160);
    ASSERT_EQ(LumShell_CreateMenuBar(fShell, fHost->fWindow, &fProgram, &fBar), kOK);
    // The root view's widget leads to the top-level window, which is made active so that key
    // shortcuts are delivered to it.
    fWindow = NSLumShellQt::GetViewWidget(fHost->fRoot)->window();
    fWindow->activateWindow();
    QApplication::setActiveWindow(fWindow);
    Settle();
  }
  void TearDown() override {
    fBar->Release();
    fHost->fDialog->Close();
    // Events left over from closing the host are run while the shell is still held.
    fShell->ProcessEvents();
    fShell->Release();
  }
  // Handling one event can post another, so a single pass might leave work undone.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Compares against the text as Qt stores it, so ampersands must be given in their escaped form.
  // Gives null both when the window has no menu bar and when no title matches.
  QMenu* Menu(const QString& title) {
    auto* bar = fWindow->findChild<QMenuBar*>();
    if (!bar) return nullptr;
    for (QAction* action : bar->actions())
      if (action->text() == title) return action->menu();
    return nullptr;
  }
  ILumShell* fShell = nullptr;
  CTestDialog* fHost = nullptr;
  CProgram fProgram;
  IMenuBar* fBar = nullptr;
  QWidget* fWindow = nullptr;
};

TEST_F(QtMenus, MenusShowTheRecordsAndAskTheProgramBeforeTheyOpen) {
  SetItems(fBar, 1, FileMenu());
  SetItems(fBar, 2, {TMenuItem(-1, u"About Snipora", 0, 50002)});
  fBar->AddMenu(2, u"Help && more");
  Settle();
  QMenu* file = Menu(QStringLiteral("File"));
  ASSERT_NE(file, nullptr);
  // Four records give three actions, because the first record is the menu's own title.
  ASSERT_EQ(file->actions().size(), 3);
  EXPECT_EQ(file->actions()[0]->text(), QStringLiteral("Open\tCtrl+O"));
  EXPECT_TRUE(file->actions()[1]->isSeparator());
  EXPECT_EQ(file->actions()[2]->text(), QStringLiteral("Quit\tCtrl+Shift+Q"));
  EXPECT_FALSE(file->actions()[0]->isEnabled());
  // Every ampersand is doubled for Qt, which would otherwise take it as a mnemonic mark: two in
  // the record become four here.
  ASSERT_NE(Menu(QStringLiteral("Help &&&& more")), nullptr);

  // The program enables and checks by command just before the menu opens;
  // the user then picks the item with the keyboard.
  fProgram.fEnabled = {50004};
  fProgram.fChecked = {50004};
  // exec blocks in its own event loop, so the checks and the key press are queued beforehand and
  // run while the menu is open. Return picks the item and closes the menu, which lets exec come
  // back.
  QTimer::singleShot(0, [file] {
    EXPECT_TRUE(file->actions()[0]->isEnabled());
    EXPECT_TRUE(file->actions()[0]->isChecked());
    EXPECT_FALSE(file->actions()[2]->isEnabled());
    file->setActiveAction(file->actions()[0]);
    QTest::keyClick(file, Qt::Key_Return);
  });
  file->exec(fWindow->mapToGlobal(QPoint(10, 30)));
  Settle();
  EXPECT_GE(fProgram.fUpdates, 1);
  EXPECT_EQ(fProgram.fCommands, std::vector<std::int32_t>{50004});
  EXPECT_EQ(fProgram.fValues.back(), 11u);
}

TEST_F(QtMenus, ShortcutsActThroughTheProgramsEnabling) {
  SetItems(fBar, 1, FileMenu());
  Settle();
  QTest::keyClick(fWindow, Qt::Key_O, Qt::ControlModifier);
  Settle();
  // The shortcut made the shell ask the program once; Open stayed disabled, so no command
  // followed.
  EXPECT_EQ(fProgram.fUpdates, 1);
  EXPECT_TRUE(fProgram.fCommands.empty());
  fProgram.fEnabled = {50004, 50001};
  QTest::keyClick(fWindow, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(fWindow, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(fProgram.fCommands, (std::vector<std::int32_t>{50004, 50001}));
}

TEST_F(QtMenus, WithoutAHandlerCommandsGoTheShellsWay) {
  IMenuBar* plain = nullptr;
  ASSERT_EQ(LumShell_CreateMenuBar(fShell, fHost->fWindow, nullptr, &plain), kOK);
  std::vector<TMenuItem> items = FileMenu();
  // With no handler there is no UpdateMenus to enable Open, so the record must carry the flag
  // itself.
  items[1].flags = kMenuItemEnabled;
  SetItems(plain, 3, items);
  Settle();
  QTest::keyClick(fWindow, Qt::Key_O, Qt::ControlModifier);
  Settle();
  // The command arrives at the host dialog instead. The fixture's own bar has no items here, so
  // Ctrl+O can only come from the plain bar.
  EXPECT_EQ(fHost->fCommands, std::vector<std::int32_t>{50004});
  EXPECT_TRUE(fProgram.fCommands.empty());
  plain->Release();
}

TEST_F(QtMenus, ContextMenusAnswerTheChosenItem) {
  const std::vector<TMenuItem> items = {TMenuItem(-1, u"Lock", 2, 1), TMenuItem(-1, nullptr, 0, 0),
                                        TMenuItem(-1, u"Mute", 0, 2), TMenuItem(-1, u"Hide", 2, 3)};
  // Opens the popup, presses Down the given number of times and then the final key, and returns
  // the chosen index or -1. The keys are queued first because TrackPopupMenu returns only after
  // the menu has been answered.
  const auto choose = [&](Qt::Key key, int downs) {
    QTimer::singleShot(0, [key, downs] {
      QWidget* popup = QApplication::activePopupWidget();
      // A failed ASSERT leaves only this lambda, not the test.
      ASSERT_NE(popup, nullptr);
      for (int i = 0; i < downs; ++i) QTest::keyClick(popup, Qt::Key_Down);
      QTest::keyClick(popup, key);
    });
    std::int32_t index = -1, chosen = 7;
    EXPECT_EQ(
        fShell->TrackPopupMenu(items.data(), 4, fHost->fWindow, 20, 20, kPopupMenuAtPoint, &index, &chosen),
        kOK);
    return chosen ? index : -1;
  };
  // Down keys skip the separator and the disabled item.
  EXPECT_EQ(choose(Qt::Key_Return, 2), 3);
  // No item is highlighted at first, so one Down lands on "Lock" at index 0.
  EXPECT_EQ(choose(Qt::Key_Return, 1), 0);
  // Escape chooses nothing even though an item is highlighted.
  EXPECT_EQ(choose(Qt::Key_Escape, 1), -1);
}

}  // namespace
