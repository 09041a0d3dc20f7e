/*
 * Drives the fake shell's menu bar and popup menu through NSLumShellFake, with no real input. A
 * chosen command or shortcut first lets the program side update the item flags, and reaches
 * MenuCommand only if its item is then enabled. The second test checks the sizes and records that
 * cross SetItems and GetItems, then feeds preset choices to TrackPopupMenu. Each test creates its
 * own shell and releases it after the bar.
 */
#include "menu_test_support.h"
#include "platform/lumshell/LumShellMenusFake.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace NSMenuTests;

namespace {

TEST(FakeMenus, CommandsAndShortcutsActOnlyOnItemsTheProgramEnabled) {
  TResult result = 0;
  ILumShell* shell = LumShell_Create("ILumShell", &result);
  ASSERT_EQ(result, kOK);
  CProgram program;
  IMenuBar* bar = nullptr;
  ASSERT_EQ(LumShell_CreateMenuBar(shell, nullptr, &program, &bar), kOK);
  SetItems(bar, 1, FileMenu());

  // Nothing is enabled yet, so the program is asked once and the command is turned down.
  EXPECT_FALSE(NSLumShellFake::ChooseMenuCommand(bar, 50004));
  EXPECT_EQ(program.fUpdates, 1);
  program.fEnabled = {50004};
  EXPECT_TRUE(NSLumShellFake::ChooseMenuCommand(bar, 50004));
  EXPECT_EQ(program.fCommands, std::vector<std::int32_t>{50004});
  // 11 is the user value that FileMenu attaches to Open; it travels with the command.
  EXPECT_EQ(program.fValues.back(), 11u);
  EXPECT_FALSE(NSLumShellFake::ChooseMenuCommand(bar, 777));

  TKeyEvent key{};
  key.kind = 50;
  key.text[0] = u'Q';
  key.keyCode = u'Q';
  key.modifiers = kModifierCommand | kModifierShift;
  // Only 50004 is enabled so far, so Quit's matching shortcut does nothing until 50001 joins the
  // set.
  EXPECT_FALSE(NSLumShellFake::PressMenuShortcut(bar, key));
  program.fEnabled.insert(50001);
  EXPECT_TRUE(NSLumShellFake::PressMenuShortcut(bar, key));
  EXPECT_EQ(program.fCommands.back(), 50001);
  bar->Release();
  shell->Release();
}

TEST(FakeMenus, ItemRecordsAreCheckedWhereTheyComeIn) {
  TResult result = 0;
  ILumShell* shell = LumShell_Create("ILumShell", &result);
  IMenuBar* bar = nullptr;
  ASSERT_EQ(LumShell_CreateMenuBar(shell, nullptr, nullptr, &bar), kOK);
  std::vector<TMenuItem> items = FileMenu();
  // A title without its terminating zero is cut inside its field.
  for (char16_t& unit : items[1].title) unit = u'x';
  // One byte short of four whole records is refused.
  EXPECT_EQ(bar->SetItems(1, items.data(), items.size() * sizeof(TMenuItem) - 1), kInvalidArgument);
  SetItems(bar, 1, items);
  std::int32_t count = 0;
  bar->GetItemCount(1, &count);
  EXPECT_EQ(count, 4);
  std::vector<TMenuItem> back(5);
  // The buffer has room for five records but the menu holds four, and the call is refused; the
  // exact size is accepted below.
  EXPECT_EQ(bar->GetItems(1, back.data(), 5 * sizeof(TMenuItem)), kInvalidArgument);
  ASSERT_EQ(bar->GetItems(1, back.data(), 4 * sizeof(TMenuItem)), kOK);
  EXPECT_EQ(back[1].title[255], 0);
  EXPECT_EQ(std::memcmp(&back[3], &items[3], sizeof(TMenuItem)), 0);
  // Null with a size of zero is valid and empties the menu.
  EXPECT_EQ(bar->SetItems(1, nullptr, 0), kOK);
  bar->GetItemCount(1, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bar->GetItemCount(-1, &count), kInvalidArgument);

  CTestDialog* host = CTestDialog::Open(*shell, 320, 160);
  const std::vector<TMenuItem> popup = {TMenuItem(-1, u"Lock", 2, 1), TMenuItem(-1, nullptr, 0, 0),
                                        TMenuItem(-1, u"Mute", 0, 2), TMenuItem(-1, u"Hide", 2, 3)};
  // Starting chosen at 5 shows that the shell really writes 0 when nothing is picked.
  std::int32_t index = -1, chosen = 5;
  NSLumShellFake::SetPopupMenuChoice(2);  // disabled: nothing is chosen
  ASSERT_EQ(shell->TrackPopupMenu(popup.data(), 4, host->fWindow, 10, 10, 1, &index, &chosen), kOK);
  EXPECT_EQ(chosen, 0);
  NSLumShellFake::SetPopupMenuChoice(3);
  shell->TrackPopupMenu(popup.data(), 4, host->fWindow, 10, 10, 1, &index, &chosen);
  EXPECT_EQ(chosen, 1);
  // The index counts from zero and includes the separator and the disabled item.
  EXPECT_EQ(index, 3);
  EXPECT_EQ(NSLumShellFake::GetLastPopupMenu().size(), 4u);
  host->fDialog->Close();
  shell->ProcessEvents();
  bar->Release();
  shell->Release();
}

}  // namespace
