// The clipboard and the save-as dialog, the same contract on the Qt shell
// (offscreen) and on the headless one: flavours offered as MIME types, bytes
// fetched from the supplier only on request, a failing supplier that gives
// nothing, and the save-as dialog answered by a responder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellClipboardTesting.h"
#include "platform/lumshell/tests/SaveAsTestSupport.h"

using namespace NSLumShell;
using NSSaveAsTestSupport::CListener;
using NSSaveAsTestSupport::Kind;
using NSSaveAsTestSupport::Shell;

namespace {

// The record starts zeroed, so the units copied in are followed by a terminating zero. Length
// times two turns char16_t units into bytes: u"MIDI" copies 8. The name must leave room for that
// zero, because the copy takes its size from the name alone.
TClipboardFlavour Flavour(const char16_t* name) {
  TClipboardFlavour flavour{};
  std::memcpy(flavour.name, name, std::char_traits<char16_t>::length(name) * 2);
  return flavour;
}

// Both counters are shared by the tests in this file and carry over from one to the next, so a
// test that needs an exact number sets its counter to zero first.
int gSupplied = 0;
int gSuppliersGone = 0;

// Serves a fixed string as clipboard data. With failRead set, HasData and GetSize still answer as
// usual and the failure shows up only in ReadBytes, after the caller has been told a plausible
// size.
class CBytes final : public IData {
 public:
  explicit CBytes(std::string bytes, bool failRead) : fBytes(std::move(bytes)), fFailRead(failRead) {}
  bool HasData() override { return !fBytes.empty(); }
  TResult GetSize(std::int64_t* size) override {
    *size = static_cast<std::int64_t>(fBytes.size());
    return kOK;
  }
  TResult ReadBytes(std::int64_t offset, std::int64_t length, void* destination) override {
    if (fFailRead) return kRuntimeError;
    // The range is not checked here: the caller must keep offset plus length within what GetSize
    // reported.
    std::memcpy(destination, fBytes.data() + offset, static_cast<std::size_t>(length));
    return kOK;
  }

 private:
  std::string fBytes;
  bool fFailRead;
};

// Gives "MThd..." for MIDI and "RIFF..." for WAVE; fails as set.
class CSupplier final : public IClipBoardDataGetter {
 public:
  // The failures strike at different points: an exception out of GetData, a null with an error
  // result, or an object that reports its size and then fails to deliver.
  enum EFailure { kNone, kThrows, kRefuses, kReadFails };
  explicit CSupplier(EFailure failure = kNone) : fFailure(failure) {}
  ~CSupplier() override { ++gSuppliersGone; }
  IData* GetData(const char16_t* name, TResult* result) override {
    // Counted before the failure cases, so calls that throw or refuse are included.
    ++gSupplied;
    if (fFailure == kThrows) throw std::runtime_error("supplier failed");
    if (fFailure == kRefuses) {
      *result = kRuntimeError;
      return nullptr;
    }
    // Copied into a string so that the comparisons below look at the characters and not at the
    // pointer.
    const std::u16string flavour = name;
    *result = kOK;
    // The new object is handed to the caller; the supplier keeps no pointer to it.
    if (flavour == u"MIDI") return new CBytes("MThd midi", fFailure == kReadFails);
    if (flavour == u"WAVE") return new CBytes("RIFF wave", fFailure == kReadFails);
    *result = kLogicError;
    return nullptr;
  }

 private:
  EFailure fFailure;
};

// A failed ASSERT returns from this helper only, so the calling test carries on after it.
void Offer(CSupplier* supplier) {
  const TClipboardFlavour flavours[] = {Flavour(u"MIDI"), Flavour(u"WAVE")};
  ASSERT_EQ(Shell()->SetClipboard(flavours, 2, supplier), kOK);
}

TEST(ShellClipboard, OffersTheFlavoursAndFetchesOnRequest) {
  ASSERT_NE(Shell(), nullptr);
  gSupplied = 0;
  Offer(new CSupplier);
  // Two flavours become three types because WAVE is offered under two MIME names.
  EXPECT_EQ(GetClipboardTypesForTesting(),
            (std::vector<std::string>{"audio/midi", "audio/wav", "audio/x-wav"}));
  // Listing the types must not have asked the supplier for any bytes.
  EXPECT_EQ(gSupplied, 0);
  std::string bytes;
  ASSERT_TRUE(ReadClipboardForTesting("audio/wav", bytes));
  EXPECT_EQ(bytes, "RIFF wave");
  ASSERT_TRUE(ReadClipboardForTesting("audio/x-wav", bytes));
  EXPECT_EQ(bytes, "RIFF wave");
  ASSERT_TRUE(ReadClipboardForTesting("audio/midi", bytes));
  EXPECT_EQ(bytes, "MThd midi");
  // A lower bound, so a shell may ask more than once to serve one read.
  EXPECT_GE(gSupplied, 3);
  EXPECT_FALSE(ReadClipboardForTesting("text/plain", bytes));
}

TEST(ShellClipboard, NewContentReleasesTheSupplier) {
  Offer(new CSupplier);
  // Reset only after the first offer, since that offer may itself release a supplier left by an
  // earlier test.
  gSuppliersGone = 0;
  Offer(new CSupplier);
  EXPECT_EQ(gSuppliersGone, 1);
  SetClipboardTextForTesting("words");
  EXPECT_EQ(gSuppliersGone, 2);
  std::string bytes;
  EXPECT_FALSE(ReadClipboardForTesting("audio/wav", bytes));
  // A refused call still takes the supplier.
  EXPECT_EQ(Shell()->SetClipboard(nullptr, 1, new CSupplier), kInvalidArgument);
  EXPECT_EQ(gSuppliersGone, 3);
}

TEST(ShellClipboard, AFailingSupplierGivesNothingAndTheShellGoesOn) {
  for (CSupplier::EFailure failure : {CSupplier::kThrows, CSupplier::kRefuses, CSupplier::kReadFails}) {
    SCOPED_TRACE(failure);
    Offer(new CSupplier(failure));
    // Starts non-empty, so an empty string afterwards proves that the failed read cleared it.
    std::string bytes = "left over";
    ReadClipboardForTesting("audio/wav", bytes);
    EXPECT_TRUE(bytes.empty());
  }
  // A working supplier offered after the three failures shows that the same shell still serves the
  // clipboard.
  Offer(new CSupplier);
  std::string bytes;
  ASSERT_TRUE(ReadClipboardForTesting("audio/midi", bytes));
  EXPECT_EQ(bytes, "MThd midi");
}

// Answers with whatever the test stored in answer beforehand and keeps the question for checking
// afterwards.
class CResponder final : public ISaveAsResponder {
 public:
  TSaveAsAnswer AnswerSaveAs(const std::u16string& p, const std::u16string& n,
                             const std::vector<std::u16string>& f) override {
    prompt = p;
    name = n;
    filters = f;
    return answer;
  }
  TSaveAsAnswer answer;
  std::u16string prompt, name;
  std::vector<std::u16string> filters;
};

TEST(ShellSaveAsDialog, TheResponderChoosesAFileAndAKind) {
  const TSaveAsFileKind kinds[] = {Kind(u"MIDI file", u".mid;.midi"), Kind(u"WAVE file", u".wav;.wave")};
  CResponder responder;
  SetSaveAsResponder(&responder);
  const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  // Index 1 picks the second kind, which is why the listener below receives "WAVE file" although
  // the suggested name ends in .mid.
  responder.answer = {true, folder + "/Loop.wav", 1,
                      std::string(SNIPORA_SCREENSHOT_DIR) + "/save_as_dialog.png"};
  CListener listener;
  EXPECT_EQ(Shell()->RunSaveAsDialog(&listener, 7, 0x58444C47, nullptr, 0, u"Loop.mid", kinds, 2,
                                     u"Export the loop as:"),
            kOK);
  EXPECT_EQ(responder.prompt, u"Export the loop as:");
  EXPECT_EQ(responder.name, u"Loop.mid");
  // The extension list is rewritten as patterns: ".mid;.midi" becomes "(*.mid *.midi)" after the
  // display name.
  EXPECT_EQ(responder.filters,
            (std::vector<std::u16string>{u"MIDI file (*.mid *.midi)", u"WAVE file (*.wav *.wave)"}));
  EXPECT_EQ(listener.saved, folder + "/Loop.wav");
  EXPECT_EQ(listener.kindName, u"WAVE file");

  responder.answer = {false, "", 0, ""};
  EXPECT_EQ(Shell()->RunSaveAsDialog(&listener, 7, 0, nullptr, 0, u"Loop.mid", kinds, 2, u"Export"), kOK);
  EXPECT_EQ(listener.cancels, 1);
  // The responder lives on this test's stack, so it is withdrawn before it goes out of scope.
  SetSaveAsResponder(nullptr);
  EXPECT_EQ(Shell()->RunSaveAsDialog(nullptr, 7, 0, nullptr, 0, u"x", kinds, 2, u"Export"), kInvalidArgument);
}

}  // namespace
