/*
 * Follows menus from their text form to the shell: a resource file is split into tokens, the
 * tokens become item records, and the records go to a menu bar or a context menu. The fixture
 * opens the shell and gives it a temporary resource folder, so its tests can write texts and load
 * them back. The tests without the fixture need no open shell, since they work on plain records
 * and a stand-alone menu bar. The shared rules are that item lists travel as byte sizes of whole
 * records and that a menu index points at the header's place in the same list.
 */
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ContextMenus.h"
#include "gui/glue/MenuText.h"
#include "gui/glue/ShellMenus.h"
#include "platform/lumshell/LumShellTestDialog.h"
#include "platform/lumshell/LumShellTesting.h"
#if SNIPORA_FAKE_SHELL
#include "platform/lumshell/LumShellFake.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace NSLumShellUtils;
using NSLumShell::TMenuItem;

namespace {

struct MenuTexts : ::testing::Test {
  void SetUp() override {
    OpenLumShell();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    fFolder = std::filesystem::temp_directory_path() / ("snipora_menus_" + std::to_string(::getpid()));
    std::filesystem::create_directories(fFolder / "texts");
    // This has to follow OpenLumShell, because the folder is set on the open shell object.
    GetLumShell().SetResourceFolder(fFolder.c_str());
  }
  void TearDown() override {
    CloseLumShell();
    std::filesystem::remove_all(fFolder);
  }
  void Write(const NSCorvane::TResourceID& id, const std::string& text) {
    // The path comes from the same function that names resources elsewhere, and it may contain
    // folders of its own, so the parent folders are made before the file is opened.
    const auto path = fFolder / "texts" / (NSCorvane::GetResourcePathText(id) + ".txt");
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and a load on the next line finds the whole text.
    std::ofstream(path) << text;
  }
  std::filesystem::path fFolder;
};

std::u16string Title(const TMenuItem& item) { return std::u16string(item.title); }

// What one parsed record must hold. A menuIndex of -1 puts the item into the top menu, and another
// value is the list position of the header it belongs to. In the second case below the "Help"
// header is record 3, so the "Help" item carries 3.
struct TExpected {
  std::int32_t menuIndex;
  std::u16string title;
  std::uint32_t flags;
  std::int32_t command;
  char16_t key;
  std::uint32_t modifiers;
};

TEST_F(MenuTexts, ParsesTheGrammarIntoItemRecords) {
  using namespace NSLumShell;
  // In the first case "?more" is cut from the title, "+File+Open" first adds a "File" header with
  // flag 2 at position 0 and then "Open" under it, and the later "+File" tokens reuse that header.
  // "-" becomes a record with an empty title, and "#2Q" means Q with Shift added to Command. Of
  // "#ZZ" in the third case just the first letter counts.
  struct TCase {
    std::u16string text;
    std::u16string title;
    std::vector<TExpected> items;
  } cases[] = {
      {u"File?more;+File+Open#O=50004;+File+-;+File+Quit#2Q=50001",
       u"File",
       {{-1, u"File", 2, 0, 0, 0},
        {0, u"Open", 0, 50004, u'O', kModifierCommand},
        {0, u"", 0, 0, 0, 0},
        {0, u"Quit", 0, 50001, u'Q', kModifierCommand | kModifierShift}}},
      // A token without "+" closes the menu; "+Help" alone is header and item.
      {u"App;+File+Open=1;About=50002;+Help",
       u"App",
       {{-1, u"File", 2, 0, 0, 0},
        {0, u"Open", 0, 1, 0, 0},
        {-1, u"About", 0, 50002, 0, 0},
        {-1, u"Help", 2, 0, 0, 0},
        {3, u"Help", 0, 0, 0, 0}}},
      // Every digit adds to the Command key: no menu shortcut fires on a
      // capital letter typed alone.
      {u"Edit~x;Undo#Z;Redo#ZZ=7;Unlock#2L;Other#3O;  \n+Edit+Cut#4X=50011",
       u"Edit",
       {{-1, u"Undo", 0, 0, u'Z', kModifierCommand},
        {-1, u"Redo", 0, 7, u'Z', kModifierCommand},
        {-1, u"Unlock", 0, 0, u'L', kModifierCommand | kModifierShift},
        {-1, u"Other", 0, 0, u'O', kModifierCommand | kModifierOption},
        {-1, u"Edit", 2, 0, 0, 0},
        {4, u"Cut", 0, 50011, u'X', kModifierCommand | kModifierShift}}},
      // A "#" at the very end of a token, also after the "=", has no key:
      // nothing is read beyond the token.
      {u"T;Open=5#;Save#;Close#W",
       u"T",
       {{-1, u"Open", 0, 5, 0, 0}, {-1, u"Save", 0, 0, 0, 0}, {-1, u"Close", 0, 0, u'W', kModifierCommand}}},
      // Commands that do not read, or do not fit the record, are 0; a modifier
      // digit of 0 means no modifier.
      {u"T;A=x;B=99999999999;C#0K=-3",
       u"T",
       {{-1, u"A", 0, 0, 0, 0}, {-1, u"B", 0, 0, 0, 0}, {-1, u"C", 0, -3, u'K', 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    TUTF16String title;
    const std::vector<TMenuItem> items = ParseMenuText(c.text, title);
    EXPECT_EQ(title, c.title);
    // A wrong count has to stop the test here, because the loop below reads both lists by the same
    // index.
    ASSERT_EQ(items.size(), c.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(items[i].menuIndex, c.items[i].menuIndex);
      EXPECT_EQ(Title(items[i]), c.items[i].title);
      EXPECT_EQ(items[i].flags, c.items[i].flags);
      EXPECT_EQ(items[i].commandID, c.items[i].command);
      EXPECT_EQ(items[i].shortcut.keyText[0], c.items[i].key);
      // The key is one unit followed by a null, so a second unit here would mean that more of the
      // token was copied.
      EXPECT_EQ(items[i].shortcut.keyText[1], 0);
      EXPECT_EQ(items[i].shortcut.modifiers, c.items[i].modifiers);
      EXPECT_EQ(items[i].userValue, 0u);
    }
  }
}

TEST_F(MenuTexts, TokensLoseLeadingBlanksOnly) {
  const TUTF16String text = u" \t\r\nA b ;;C";
  std::size_t position = 0;
  // The four leading blanks take places 0 to 3, "A b " takes 4 to 7 and the semicolon is at 8, so
  // the position moves past it to 9.
  EXPECT_EQ(NextMenuToken(text, position), u"A b ");
  EXPECT_EQ(position, 9u);
  EXPECT_EQ(NextMenuToken(text, position), u"");
  EXPECT_EQ(NextMenuToken(text, position), u"C");
  EXPECT_EQ(position, text.size());
  // An empty token is also the answer at the end of the text. A caller must therefore compare the
  // position with the size to know that it is done, as ";;" gives an empty token in the middle.
  EXPECT_EQ(NextMenuToken(text, position), u"");
}

TEST_F(MenuTexts, AResourceIsReadOnceAndAMissingOneRaisesAndIsNotKept) {
  const auto id = NSCorvane::MakeMenuResourceID(128, 90);
#if SNIPORA_FAKE_SHELL
  auto& paths = NSLumShellFake::GetRecord().textPaths;
#endif
  // The file does not exist yet. The same id is loaded successfully below, which shows that the
  // failure was not remembered.
  EXPECT_ANY_THROW(LoadMenus(id));
  Write(id, "Tools;+Tools+Run#R=300");
#if SNIPORA_FAKE_SHELL
  // The count is taken after the failed load, so that a path recorded by that attempt does not
  // disturb the comparison at the end.
  const std::size_t before = paths.size();
#endif
  TUTF16String title;
  const auto items = LoadMenusFromResource(id, title);
  EXPECT_EQ(title, u"Tools");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].commandID, 300);
  // With the files gone, the second load can succeed only from what the first one kept.
  std::filesystem::remove_all(fFolder / "texts");
  EXPECT_EQ(LoadMenus(id).size(), 2u);
#if SNIPORA_FAKE_SHELL
  EXPECT_EQ(paths.size(), before + 1);
#endif
}

// A menu bar that holds its items in a vector and records the byte sizes it is given. The sizes
// start at 99, so a call with size 0 can be told from no call at all.
class CRecordingMenuBar final : public NSLumShell::IMenuBar {
 public:
  NSLumShell::TResult GetAttributes(std::int32_t*, std::int32_t) override { return NSLumShell::kOK; }
  NSLumShell::TResult SetAttributes(const std::int32_t*, std::int32_t) override { return NSLumShell::kOK; }
  NSLumShell::TResult GetItemCount(std::int32_t, std::int32_t* out) override {
    *out = static_cast<std::int32_t>(fItems.size());
    // The count is written even when the result is a failure, so the caller has to look at the
    // result and not at the number.
    return fCountResult;
  }
  NSLumShell::TResult GetItems(std::int32_t, TMenuItem* out, std::size_t size) override {
    ++fGets;
    fGetSize = size;
    // The whole list is copied, so the caller must have sized its buffer from GetItemCount.
    std::copy(fItems.begin(), fItems.end(), out);
    return NSLumShell::kOK;
  }
  NSLumShell::TResult SetItems(std::int32_t, const TMenuItem* items, std::size_t size) override {
    fSetSize = size;
    fItems.assign(items, items + size / sizeof(TMenuItem));
    return NSLumShell::kOK;
  }
  NSLumShell::TResult AddMenu(std::int32_t, const char16_t*) override { return NSLumShell::kOK; }
  NSLumShell::TResult Release() override { return NSLumShell::kOK; }
  std::vector<TMenuItem> fItems;
  NSLumShell::TResult fCountResult = NSLumShell::kOK;
  int fGets = 0;
  std::size_t fGetSize = 99, fSetSize = 99;
};

TEST(ShellMenus, ItemListsTravelAsWholeRecords) {
  CRecordingMenuBar bar;
  EXPECT_TRUE(GetMenuItems(bar, 1).empty());
  // An empty menu is answered from its count alone, without asking for items.
  EXPECT_EQ(bar.fGets, 0);
  SetMenuItems(bar, 1, {});
  // An empty list still reaches the bar with size 0, since otherwise the old items would stay.
  EXPECT_EQ(bar.fSetSize, 0u);
  bar.fItems = {TMenuItem(0, u"Cut", 2, 50011), TMenuItem(0, u"Again", 0, 50011),
                TMenuItem(0, u"Copy", 2, 50012)};
  const auto items = GetMenuItems(bar, 1);
  // The size is in bytes, three records of 576 each, which also pins the record layout shared with
  // the shell.
  EXPECT_EQ(bar.fGetSize, 3 * 576u);
  // Command 50011 stands at positions 0 and 1, and the first match wins.
  EXPECT_EQ(FindMenuItem(items, 50011), 0);
  EXPECT_EQ(FindMenuItem(items, 50012), 2);
  EXPECT_EQ(FindMenuItem(items, 7), -1);
  bar.fCountResult = NSLumShell::kInvalidArgument;
  EXPECT_THROW(GetMenuItems(bar, 1), std::invalid_argument);
}

TEST(ShellMenus, ItemRecordsKeepAtMost255TitleUnits) {
  const TMenuItem empty;
  EXPECT_EQ(empty.menuIndex, -1);
  EXPECT_EQ(empty.title[0], 0);
  const std::u16string longTitle(300, u'x');
  NSLumShell::TShortcut shortcut{};
  shortcut.keyText[0] = u'K';
  shortcut.modifiers = 4;
  const TMenuItem item(3, longTitle.c_str(), 1, 9, &shortcut, 77);
  // The string is built up to the null, so the equality proves both the cut from 300 to 255 units
  // and the terminator after them.
  EXPECT_EQ(std::u16string(item.title), longTitle.substr(0, 255));
  EXPECT_EQ(item.shortcut.keyText[0], u'K');
  EXPECT_EQ(item.shortcut.modifiers, 4u);
  EXPECT_EQ(item.userValue, 77u);
  const TMenuItem plain(3, u"P", 2, 9);
  EXPECT_EQ(plain.shortcut.keyText[0], 0);
  EXPECT_EQ(plain.userValue, 0u);
}

TEST(ShellMenus, WindowPropertyRecordsAreChecked) {
  // A record is valid when its sizes are unset or ordered from minimum to maximum, its flag is 0
  // or 1, its title is short enough and its kind is 2200 or 2201. The refused rows each start from
  // acceptable values and break one of these rules.
  struct TCase {
    const char* what;
    std::int32_t minW, minH, maxW, maxH, w, h;
    std::uint32_t flag;
    std::size_t titleUnits;
    std::int32_t kind;
    bool valid;
  } cases[] = {
      {"all sizes unset", 0, 0, 0, 0, 0, 0, 1, 0, 2201, true},
      {"ordered sizes", 100, 100, 800, 600, 300, 200, 0, 1023, 2200, true},
      {"width without height", 0, 0, 0, 0, 300, 0, 0, 0, 2201, false},
      {"minimum above the width", 400, 0, 800, 600, 300, 200, 0, 0, 2201, false},
      {"width above the maximum", 0, 0, 200, 600, 300, 200, 0, 0, 2201, false},
      {"negative size", -1, 0, 0, 0, 0, 0, 0, 0, 2201, false},
      {"flag of 2", 0, 0, 0, 0, 0, 0, 2, 0, 2201, false},
      {"title of 1024 units", 0, 0, 0, 0, 0, 0, 0, 1024, 2201, false},
      {"other kind", 0, 0, 0, 0, 0, 0, 0, 0, 2202, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    NSLumShell::TModalDialogProperties p{};
    p.minWidth = c.minW, p.minHeight = c.minH, p.maxWidth = c.maxW, p.maxHeight = c.maxH;
    p.width = c.w, p.height = c.h;
    p.modified = static_cast<std::int32_t>(c.flag);
    // The record was zeroed above, so a short title is already terminated. 1023 units are accepted
    // and 1024 are refused.
    for (std::size_t i = 0; i < c.titleUnits; ++i) p.title[i] = u'T';
    p.windowKind = c.kind;
    EXPECT_EQ(IsValidWindowProperties(p), c.valid);
  }
}

// Answers a context menu with one item as a person would, keeping what it showed.
class CChoosingPopupResponder final : public NSLumShell::IPopupMenuResponder {
 public:
  explicit CChoosingPopupResponder(std::int32_t choice) : fChoice(choice) {}
  std::int32_t AnswerPopupMenu(const TMenuItem* items, std::int32_t count) override {
    // The items are copied, because the test looks at them after the menu call has returned.
    fShown.assign(items, items + count);
    return fChoice;
  }
  std::int32_t fChoice;
  std::vector<TMenuItem> fShown;
};

TEST_F(MenuTexts, ContextMenusShowNoShortcutsAndAnswerTheChoice) {
  NSLumShell::CTestDialog* dialog = NSLumShell::CTestDialog::Open(GetLumShell(), 200, 100);
  ASSERT_NE(dialog, nullptr);
  NSLumShell::TShortcut key{};
  key.keyText[0] = u'L';
  key.modifiers = NSLumShell::kModifierCommand;
  const std::vector<TMenuItem> items = {TMenuItem(-1, u"Lock", 2, 21000, &key, 0),
                                        TMenuItem(-1, u"Mute", 2, 21001)};
  std::int32_t index = -1;
  CChoosingPopupResponder choose(1);
  NSLumShell::SetPopupMenuResponder(&choose);
  // The y of 1e20 fits no 32-bit integer, so the conversion to shell coordinates has to cope with
  // it and still show the menu.
  EXPECT_TRUE(
      NSLumShellGlue::TrackPopupMenu(*dialog->fRoot, NSCorvane::TPoint(12.7f, 1e20f), true, items, index));
  EXPECT_EQ(index, 1);
  ASSERT_EQ(choose.fShown.size(), 2u);
  // "Lock" was passed with Command-L, yet the shown record has neither key nor modifier.
  EXPECT_EQ(choose.fShown[0].shortcut.keyText[0], 0);
  EXPECT_EQ(choose.fShown[0].shortcut.modifiers, 0u);
  choose.fChoice = -1;
  // A choice of -1 stands for a menu dismissed without picking, and the answer turns to false.
  EXPECT_FALSE(NSLumShellGlue::TrackPopupMenu(*dialog->fRoot, NSCorvane::TPoint(0, 0), false, items, index));
  // The responder lives on this test's stack, so the shell must let go of it before the test
  // returns.
  NSLumShell::SetPopupMenuResponder(nullptr);
  dialog->fDialog->Close();
  GetLumShell().ProcessEvents();
}

}  // namespace
