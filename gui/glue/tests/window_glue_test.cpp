// The window glue's modal dialogs on both shells: size and title, the close
// box, a constructor that fails and handlers that throw. What only the
// headless shell can tell (its counts, a failure it is told to give) is
// checked there.
#include "gui/glue/WindowGlue.h"
#include "platform/lumshell/LumShellTesting.h"
#if SNIPORA_FAKE_SHELL
#include "platform/lumshell/LumShellFake.h"
#endif

#include <gtest/gtest.h>

#include <stdexcept>

using namespace NSLumShellGlue;

namespace {

// The tests fill this by position, so the order of the members matters: the second value makes the
// constructor fail, the third makes the key handler throw.
struct TData {
  TUTF16String title;
  bool failInConstructor = false;
  bool throwOnKey = false;
};

// Kept outside the dialog so that it can be read without access to the dialog's members; the test
// that uses it sets it to 0 first.
int gKeys = 0;

class CTestDialog final : public CABCModalDialog {
 public:
  CTestDialog(NSLumShell::IModalDialog* dialog, const TData& data)
      : CABCModalDialog(dialog, 320, 140, data.title), fThrowOnKey(data.throwOnKey) {
    // The base class is complete by now, so its destructor runs while the exception leaves and can
    // undo what its constructor registered.
    if (data.failInConstructor) throw NSVorlith::XFormatViolation("");
  }

 protected:
  bool KeyDown(const NSLumShell::TKeyEvent&) override {
    // Counted before the throw, so the count shows that the handler was reached even when it
    // fails.
    ++gKeys;
    if (fThrowOnKey) throw std::runtime_error("key");
    return true;
  }

 private:
  bool fThrowOnKey;
};

// Opens the shell alone, as these dialogs hold no widgets from the controls library.
struct WindowGlue : ::testing::Test {
  void SetUp() override { NSLumShellUtils::OpenLumShell(); }
  void TearDown() override { NSLumShellUtils::CloseLumShell(); }
};

TEST_F(WindowGlue, DialogGetsItsSizeAndTitle) {
  TData data{TUTF16String(1500, u't')};
  // In this mode the call returns while the dialog is still open, which lets the test inspect it
  // and drive it step by step.
  CTestDialog* dialog = RunModalDialog<CTestDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, data);
  ASSERT_NE(dialog, nullptr);
#if SNIPORA_FAKE_SHELL
  EXPECT_EQ(NSLumShellFake::GetRecord().commandStatusInvalidations, 1);
#endif
  const auto properties = dialog->GetWindowProperties();
  EXPECT_EQ(properties.width, 320);
  // Equal minimum and maximum heights mean that the dialog cannot be resized vertically.
  EXPECT_EQ(properties.minHeight, 140);
  EXPECT_EQ(properties.maxHeight, 140);
  EXPECT_EQ(properties.windowKind, 2201);
  // The 1500 units of the title are cut to 1023 without an error.
  EXPECT_EQ(std::u16string(properties.title).size(), 1023u);
  // The lookups go from a shell interface back to the glue object, and must find the very same
  // dialog and root view.
  EXPECT_EQ(&LookupWindow(dialog->GetIWindow()), dialog);
  EXPECT_EQ(&dialog->GetRootView(), LookupView(dialog->GetRootView().GetIView()));
  EXPECT_EQ(CABCModalDialog::GetOpenModalDialogCount(), 1);

  // The default close request closes the dialog; the shell deletes it later.
  NSLumShell::TScriptStep close;
  close.action = NSLumShell::TScriptStep::kCloseWindow;
  EXPECT_TRUE(NSLumShell::PerformStep(&NSLumShellUtils::GetLumShell(), dialog->GetIWindow(), close));
#if SNIPORA_FAKE_SHELL
  EXPECT_EQ(NSLumShellFake::GetRecord().dialogsOpen, 0);
#endif
  // The open count drops once the pending events have run, so the dialog pointer must not be used
  // after this call.
  NSLumShellUtils::GetLumShell().ProcessEvents();
  EXPECT_EQ(CABCModalDialog::GetOpenModalDialogCount(), 0);
}

TEST_F(WindowGlue, AFailingConstructorComesBackAsItsException) {
  TData data{u"x", true};
  EXPECT_THROW(RunModalDialog<CTestDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, data),
               NSVorlith::XFormatViolation);
  // A dialog that failed halfway must not stay in the count of open ones.
  EXPECT_EQ(CABCModalDialog::GetOpenModalDialogCount(), 0);
#if SNIPORA_FAKE_SHELL
  // Makes the shell itself report a failure. Its out-of-memory code comes back to the caller as
  // std::bad_alloc, although the dialog's own data is fine.
  NSLumShellFake::GetFailures().runModalDialog = NSLumShell::kOutOfMemory;
  TData fine{u"x"};
  EXPECT_THROW(RunModalDialog<CTestDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, fine), std::bad_alloc);
#endif
}

// Counts known and unknown exceptions alike, so one total shows how often the glue reported
// something.
class CResponder final : public NSVorlith::IExceptionResponder {
 public:
  void RespondToException(const std::exception&) override { ++fResponses; }
  void RespondToUnknownException() override { ++fResponses; }
  int fResponses = 0;
};

TEST_F(WindowGlue, HandlerExceptionsNeverReachTheShell) {
  CResponder responder;
  NSVorlith::IExceptionResponder* const previous = NSVorlith::GetExceptionResponder();
  NSVorlith::SetExceptionResponder(&responder);
  TData data{u"x", false, true};
  CTestDialog* dialog = RunModalDialog<CTestDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, data);
  ASSERT_NE(dialog, nullptr);
  gKeys = 0;
  NSLumShell::TScriptStep escape;
  escape.action = NSLumShell::TScriptStep::kPressEscape;
  // The step still succeeds although the handler throws, because the exception is caught before it
  // gets back to the shell.
  EXPECT_TRUE(NSLumShell::PerformStep(&NSLumShellUtils::GetLumShell(), dialog->GetIWindow(), escape));
  EXPECT_EQ(gKeys, 1);
  EXPECT_EQ(responder.fResponses, 1);  // shown through the responder, not thrown into the shell
  // The responder is a local object, so the earlier one is put back before it goes out of scope.
  NSVorlith::SetExceptionResponder(previous);
  dialog->Close();
  // The address of an integer belongs to no window. The lookup reports this by throwing and does
  // not return a null result.
  EXPECT_THROW(LookupWindow(reinterpret_cast<NSLumShell::IWindow*>(&gKeys)), std::range_error);
}

}  // namespace
