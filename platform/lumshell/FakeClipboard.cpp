// The headless shell's clipboard and save-as dialog: the clipboard is kept
// in the process and read through the supplier on request; the save-as
// dialog is answered by the test's responder, or cancelled when there is
// none.
#include <memory>
#include <string>
#include <vector>

#include "platform/lumshell/ClipboardCommon.h"
#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellClipboardTesting.h"
#include "platform/lumshell/ShellCommon.h"
#include "platform/lumshell/ShellCore.h"

using namespace NSLumShell;

namespace {

// Holds either flavours with their supplier or a plain text; hasText says which of the two counts.
// One instance serves the whole process.
struct TClipboard {
  std::vector<std::u16string> flavours;
  std::unique_ptr<IClipBoardDataGetter> supplier;
  std::string text;
  bool hasText = false;
};

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace

TResult NSLumShellCore::CShellCore::SetClipboard(const TClipboardFlavour* flavours, std::int32_t count,
                                                 IClipBoardDataGetter* supplier) {
  // Takes ownership before the arguments are checked, so a refused call deletes the supplier as
  // well.
  std::unique_ptr<IClipBoardDataGetter> owned(supplier);
  if (supplier == nullptr || count < 0 || (count > 0 && flavours == nullptr)) return kInvalidArgument;
  TClipboard& clipboard = Clipboard();
  clipboard.flavours.clear();
  for (std::int32_t i = 0; i < count; ++i)
    clipboard.flavours.push_back(NSLumShellClipboard::FlavourName(flavours[i]));
  // The supplier set before is deleted here. The new one is kept without being asked for any bytes
  // yet.
  clipboard.supplier = std::move(owned);
  // An earlier text stays stored but no longer counts.
  clipboard.hasText = false;
  return kOK;
}

TResult NSLumShellCore::CShellCore::RunSaveAsDialog(ISaveAsDialogListener* listener, std::int32_t,
                                                    std::uint32_t, IWindow*, std::int32_t,
                                                    const char16_t* defaultName, const TSaveAsFileKind* kinds,
                                                    std::int32_t count, const char16_t* prompt) {
  if (listener == nullptr || kinds == nullptr || count <= 0) return kInvalidArgument;
  ISaveAsResponder* responder = NSLumShellClipboard::SaveAsResponder();
  // The listener's own result is returned, here and for an answer, so its failure reaches the
  // caller.
  if (responder == nullptr) return listener->OnCancel();
  std::vector<std::u16string> filters;
  // One filter for each kind in the same order, so the index in the answer fits both lists.
  for (std::int32_t i = 0; i < count; ++i) filters.push_back(NSLumShellClipboard::FilterText(kinds[i]));
  const TSaveAsAnswer answer =
      responder->AnswerSaveAs(prompt ? NSLumShellCommon::CopyText(prompt, 1023) : u"",
                              defaultName ? NSLumShellCommon::CopyText(defaultName, 1023) : u"", filters);
  // An index outside the kinds counts as a cancel, which also keeps the array access below in
  // range.
  if (!answer.save || answer.kindIndex < 0 || answer.kindIndex >= count) return listener->OnCancel();
  return listener->OnSave(answer.path.c_str(), kinds[answer.kindIndex]);
}

namespace NSLumShell {

std::vector<std::string> GetClipboardTypesForTesting() {
  const TClipboard& clipboard = Clipboard();
  if (clipboard.hasText) return {"text/plain"};
  std::vector<std::string> types;
  // A flavour can add several types: "WAVE" puts in two, so the list may be longer than the
  // flavours.
  for (const std::u16string& flavour : clipboard.flavours)
    for (const std::string& type : NSLumShellClipboard::MimeTypesOfFlavour(flavour)) types.push_back(type);
  return types;
}

bool ReadClipboardForTesting(const std::string& mimeType, std::string& bytes) {
  TClipboard& clipboard = Clipboard();
  if (clipboard.hasText) {
    bytes = clipboard.text;
    return mimeType == "text/plain";
  }
  const std::u16string flavour = NSLumShellClipboard::FlavourOfMimeType(clipboard.flavours, mimeType);
  // An empty flavour means no offered one has this type.
  if (flavour.empty() || !clipboard.supplier) return false;
  // The supplier is asked anew on each read, so the bytes are those it gives now and not those at
  // the time of SetClipboard.
  return NSLumShellClipboard::FetchFlavour(*clipboard.supplier, flavour, bytes);
}

void SetClipboardTextForTesting(const std::string& text) {
  TClipboard& clipboard = Clipboard();
  clipboard.flavours.clear();
  // Text replaces the offer completely: the old supplier is deleted and can't be asked again.
  clipboard.supplier.reset();
  clipboard.text = text;
  clipboard.hasText = true;
}

}  // namespace NSLumShell
