// Shared by the shell tests: a responder that plays a list of steps and
// remembers what it was shown, and a temporary resource folder.
#pragma once

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellTesting.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Stands in for the person at the screen and supplies the dialogs, alerts and files that the shell
// tests work on. A test queues steps in the script; the shell takes one each time an alert asks,
// and the listener keeps the answer that results. The dialog creator builds a small dialog whose
// behaviour counts keys, close requests and its own deletion, so that lifetimes can be checked
// from outside. The table of alert cases ties these together: each row is played through the
// script and compared with its expected answer.
class CScript final : public NSLumShell::IScriptedResponder {
 public:
  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest& request, int) override {
    fAlertBodies.emplace_back(request.body);
    ++fAlertAsks;
    // An empty queue gives a default step, which stands for nobody answering. The ask has been
    // counted by then, so a test can still tell that the shell asked.
    if (fSteps.empty()) return {};
    auto step = fSteps.front();
    fSteps.pop_front();
    return step;
  }
  NSLumShell::TScriptStep AnswerDialog(const std::u16string& title) override {
    fDialogTitles.push_back(title);
    // Unlike alert steps this one is not used up: every dialog gets the same answer until the test
    // changes it.
    return fDialogStep;
  }
  void Then(NSLumShell::TScriptStep::EAction action, int index = 0, std::u16string title = {}) {
    NSLumShell::TScriptStep step;
    step.action = action;
    step.buttonIndex = index;
    step.buttonTitle = std::move(title);
    fSteps.push_back(step);
  }
  std::deque<NSLumShell::TScriptStep> fSteps;
  NSLumShell::TScriptStep fDialogStep;
  std::vector<std::u16string> fAlertBodies;
  std::vector<std::u16string> fDialogTitles;
  int fAlertAsks = 0;
};

class CAnswer final : public NSLumShell::IAlertListener {
 public:
  NSLumShell::TResult SetResult(std::int32_t answer) override {
    fAnswer = answer;
    return NSLumShell::kOK;
  }
  std::int32_t fAnswer = 0;
};

class CText final : public NSLumShell::ITextGetter {
 public:
  NSLumShell::TResult SetText(const char16_t* text) override {
    // Copies up to the terminating zero, so text must not be null.
    fText = text;
    return NSLumShell::kOK;
  }
  std::u16string fText;
};

// Writes text.size() + 1 units and does no bounds check, so the destination must have room for the
// zero as well: "OK" takes three units.
inline void CopyUnits(char16_t* destination, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) destination[i] = text[i];
  destination[text.size()] = 0;
}

// A dialog for the shell tests. Escape closes it; "w" stands for work started
// from its key callback that closes the dialog and then pumps events, as a
// lengthy operation does: the dialog must outlive the callback.
class CDialogBehavior final : public NSLumShell::IModalDialogBehavior {
 public:
  CDialogBehavior(NSLumShell::ILumShell* shell, NSLumShell::IModalDialog* dialog, int* deaths)
      : fShell(shell), fDialog(dialog), fDeaths(deaths) {}
  // The count lives outside the dialog, so it can be read after the deletion.
  ~CDialogBehavior() override { ++*fDeaths; }
  NSLumShell::TResult DoSizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    return NSLumShell::kOK;
  }
  NSLumShell::TResult WindowChange(std::int64_t, std::int64_t) override { return NSLumShell::kOK; }
  NSLumShell::TResult WindowFlag(std::int32_t) override { return NSLumShell::kOK; }
  NSLumShell::TResult DoKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outHandled) override {
    *outHandled = 0;
    if (event.keyCode == 27) {
      ++fEscapes;
      *outHandled = 1;
      fDialog->Close();
    }
    if (event.keyCode == 'w') {
      // Taken before the dialog is closed. After the pumping below the count should still be 0,
      // because this callback has not returned yet.
      int* deaths = fDeaths;
      *outHandled = 1;
      fDialog->Close();
      fShell->ProcessEvents();
      fShell->ProcessEvents();
      // Members are read again after closing and pumping, which holds only if the shell puts off
      // deleting a behaviour whose callback is running.
      int* seenInside = fSeenInside;
      ++fWorkKeys;
      if (seenInside) *seenInside = *deaths;
    }
    return NSLumShell::kOK;
  }
  NSLumShell::TResult WindowState(std::int32_t) override { return NSLumShell::kOK; }
  NSLumShell::TResult DoUpdateMenus(NSLumShell::IMenuBar*) override { return NSLumShell::kOK; }
  NSLumShell::TResult DoCommand(const NSLumShell::TCommandEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return NSLumShell::kOK;
  }
  NSLumShell::TResult QueryWindowFlag(std::int32_t* out) override {
    *out = 0;
    return NSLumShell::kOK;
  }
  NSLumShell::TResult DoCloseRequested(std::int32_t) override {
    // Only counted: asking to close does not close this dialog.
    ++fCloseRequests;
    return NSLumShell::kOK;
  }
  NSLumShell::ILumShell* fShell;
  NSLumShell::IModalDialog* fDialog;
  int* fDeaths;
  int fEscapes = 0;
  int fCloseRequests = 0;
  int fWorkKeys = 0;
  int* fSeenInside = nullptr;
};

class CCreator final : public NSLumShell::IModalDialogCreator {
 public:
  explicit CCreator(NSLumShell::ILumShell* shell) : fShell(shell) {}
  NSLumShell::IModalDialogBehavior* Create(NSLumShell::IModalDialog* dialog,
                                           NSLumShell::TResult* outResult) override {
    // Failing before fDialog and fBehavior are set leaves both null on a new creator.
    if (fFail) {
      *outResult = NSLumShell::kFormatViolation;
      return nullptr;
    }
    NSLumShell::TModalDialogProperties p{};
    dialog->GetProperties(&p);
    // Equal minimum and maximum fix the size at 300 by 120; the positions used in the view tests
    // count on it.
    p.width = p.minWidth = p.maxWidth = 300;
    p.height = p.minHeight = p.maxHeight = 120;
    p.windowKind = 2201;
    CopyUnits(p.title, u"Scripted");
    dialog->SetProperties(p);
    fDialog = dialog;
    // The shell deletes the behaviour; fBehavior is only borrowed and must not be used once
    // fDeaths has risen.
    fBehavior = new CDialogBehavior(fShell, dialog, &fDeaths);
    *outResult = NSLumShell::kOK;
    return fBehavior;
  }
  NSLumShell::ILumShell* fShell;
  bool fFail = false;
  NSLumShell::IModalDialog* fDialog = nullptr;
  CDialogBehavior* fBehavior = nullptr;
  int fDeaths = 0;
};

inline NSLumShell::TAlertRequest MakeRequest(std::vector<std::u16string_view> buttons) {
  NSLumShell::TAlertRequest request{};
  request.kind = NSLumShell::kAlertKindNote;
  // One or two buttons choose their own form and any other count the form with three. At most
  // three may be passed, as there are only three fields to fill.
  request.form = buttons.size() == 1   ? NSLumShell::kAlertOneButton
                 : buttons.size() == 2 ? NSLumShell::kAlertTwoButtons
                                       : NSLumShell::kAlertThreeButtons;
  CopyUnits(request.title, u"Title");
  CopyUnits(request.body, u"Body");
  char16_t* fields[3] = {request.button1, request.button2, request.button3};
  for (std::size_t i = 0; i < buttons.size(); ++i) CopyUnits(fields[i], buttons[i]);
  return request;
}

inline std::filesystem::path MakeResourceFolder() {
  auto folder = std::filesystem::temp_directory_path() /
                ("snipora_shell_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder / "texts/SSTR/129");
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // escape before it.
  std::ofstream(folder / "texts/SSTR/129/5.txt", std::ios::binary) << "Gr\xC3\xBC\xC3\x9F"
                                                                      "e \xF0\x9F\x8E\xB5\n";
  // Not valid UTF-8: the byte 0xC3 calls for a continuation byte, and "(" is not one.
  std::ofstream(folder / "texts/SSTR/129/6.txt", std::ios::binary) << "bad \xC3(";
  // Lies above the texts folder, as a file that a lookup of texts should not reach.
  std::ofstream(folder / "secret.txt", std::ios::binary) << "outside";
  return folder;
}

// Escape and close-box rule of alerts: each row is a set of buttons, a step and
// the answer it gives, or 0 when the box must stay open (the script's next
// step then presses the first button).
struct TAlertCase {
  std::vector<std::u16string_view> buttons;
  NSLumShell::TScriptStep::EAction action;
  int index;
  std::int32_t expected;  // 0: ignored, the follow-up press answers
};

inline const std::vector<TAlertCase>& AlertCases() {
  using A = NSLumShell::TScriptStep;
  // Escape and the close box choose the button titled "Cancel" wherever it stands: second in one
  // row, first or third in others. Without that title, as with "Delete" and "Keep", they do
  // nothing.
  static const std::vector<TAlertCase> cases = {
      {{u"OK"}, A::kPressButton, 0, NSLumShell::kAlertAnswerFirst},
      {{u"OK", u"Cancel"}, A::kPressButton, 1, NSLumShell::kAlertAnswerSecond},
      {{u"Yes", u"No", u"Maybe"}, A::kPressButton, 2, NSLumShell::kAlertAnswerThird},
      {{u"OK", u"Cancel"}, A::kPressEscape, 0, NSLumShell::kAlertAnswerSecond},
      {{u"Cancel", u"Quit"}, A::kCloseWindow, 0, NSLumShell::kAlertAnswerFirst},
      {{u"Save", u"Don't Save", u"Cancel"}, A::kPressEscape, 0, NSLumShell::kAlertAnswerThird},
      {{u"OK"}, A::kPressEscape, 0, 0},
      {{u"OK"}, A::kCloseWindow, 0, 0},
      {{u"Delete", u"Keep"}, A::kPressEscape, 0, 0},
      {{u"Delete", u"Keep"}, A::kCloseWindow, 0, 0},
  };
  return cases;
}

// Plays every row of AlertCases on the shell through the script.
inline void CheckAlertCases(NSLumShell::ILumShell* shell, CScript& script) {
  for (const TAlertCase& c : AlertCases()) {
    SCOPED_TRACE(std::to_string(c.buttons.size()) + " buttons, action " + std::to_string(c.action));
    // A row answered by its first step leaves the follow-up in the queue, so it is cleared before
    // the next row.
    script.fSteps.clear();
    script.fAlertAsks = 0;
    script.Then(c.action, c.index);
    // Ends an alert that ignored the first step, which would otherwise stay open.
    script.Then(NSLumShell::TScriptStep::kPressButton, 0);
    CAnswer answer;
    ASSERT_EQ(shell->ShowAlert(0, 1, MakeRequest(c.buttons), &answer), NSLumShell::kOK);
    // "OK" with Escape expects 0: the first step is ignored, the follow-up presses the first
    // button, and the script has been asked twice instead of once.
    EXPECT_EQ(answer.fAnswer, c.expected ? c.expected : NSLumShell::kAlertAnswerFirst);
    EXPECT_EQ(script.fAlertAsks, c.expected ? 1 : 2);
  }
}
