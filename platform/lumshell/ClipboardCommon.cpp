/*
 * Translates between the shell's clipboard flavours and MIME types, pulls a flavour's bytes out of
 * a supplier, and turns a file kind into the text and suffixes of a save dialog. A read goes from
 * MIME type to flavour by trying the types of each offered flavour, then to the supplier for the
 * bytes. The two directions use one table, so a type that was offered finds a flavour again. The
 * only state is the save-as responder, set from outside and held as a plain pointer.
 */
#include "platform/lumshell/ClipboardCommon.h"

#include <memory>

#include "platform/lumshell/ShellCommon.h"

namespace NSLumShellClipboard {

std::vector<std::string> MimeTypesOfFlavour(const std::u16string& flavour) {
  if (flavour == u"MIDI") return {"audio/midi"};
  if (flavour == u"WAVE") return {"audio/wav", "audio/x-wav"};
  std::string name;
  // Units outside 33 to 127 become an underscore: "A B" gives application/x-lumshell-A_B. Flavours
  // that differ only in such units share a type, and the reverse lookup then finds the first.
  for (char16_t unit : flavour) name += unit < 128 && unit > 32 ? static_cast<char>(unit) : '_';
  return {"application/x-lumshell-" + name};
}

std::u16string FlavourOfMimeType(const std::vector<std::u16string>& flavours, const std::string& mimeType) {
  for (const std::u16string& flavour : flavours)
    for (const std::string& type : MimeTypesOfFlavour(flavour))
      if (type == mimeType) return flavour;
  return {};
}

bool FetchFlavour(NSLumShell::IClipBoardDataGetter& supplier, const std::u16string& flavour,
                  std::string& bytes) {
  bytes.clear();
  try {
    // Starts as a failure, so a supplier that leaves the result unset counts as failed.
    NSLumShell::TResult result = NSLumShell::kLogicError;
    const auto release = [](NSLumShell::IData* data) { delete data; };
    // Owned before the result is looked at, so the data is deleted on the failing paths too.
    std::unique_ptr<NSLumShell::IData, decltype(release)> data(supplier.GetData(flavour.c_str(), &result),
                                                               release);
    if (result != NSLumShell::kOK || !data) return false;
    // An object without data is a success with empty bytes, unlike a missing object.
    if (!data->HasData()) return true;
    std::int64_t size = 0;
    if (data->GetSize(&size) != NSLumShell::kOK || size < 0) return false;
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && data->ReadBytes(0, size, bytes.data()) != NSLumShell::kOK) {
      bytes.clear();
      return false;
    }
    return true;
  } catch (...) {
    // A supplier that lets a failure out gives nothing; the shell goes on.
    bytes.clear();
    return false;
  }
}

std::u16string FlavourName(const NSLumShell::TClipboardFlavour& flavour) {
  return NSLumShellCommon::CopyText(flavour.name, NSLumShell::kClipboardFlavourUnits - 1);
}

bool TakeFlavourNames(NSLumShell::ILumShell* shell, const NSLumShell::TClipboardFlavour* flavours,
                      std::int32_t count, NSLumShell::IClipBoardDataGetter* supplier,
                      std::vector<std::u16string>& names) {
  names.clear();
  // Null flavours are accepted only with a count of zero, which offers nothing.
  if (shell == nullptr || supplier == nullptr || count < 0 || (count > 0 && flavours == nullptr))
    return false;
  for (std::int32_t i = 0; i < count; ++i) names.push_back(FlavourName(flavours[i]));
  return true;
}

std::vector<std::u16string> Extensions(const NSLumShell::TSaveAsFileKind& kind) {
  const std::u16string list = NSLumShellCommon::CopyText(kind.extensions, 1024);
  std::vector<std::u16string> extensions;
  std::size_t start = 0;
  // ".wav;;.wave" gives pieces at 0 to 4 and 6 to 11; the empty one at 5 is skipped, and start
  // becomes 12, past the size of 11, which ends the loop.
  while (start <= list.size()) {
    std::size_t end = list.find(u';', start);
    if (end == std::u16string::npos) end = list.size();
    if (end > start) extensions.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return extensions;
}

std::u16string FilterText(const NSLumShell::TSaveAsFileKind& kind) {
  std::u16string text = NSLumShellCommon::CopyText(kind.displayName, 255) + u" (";
  const std::vector<std::u16string> extensions = Extensions(kind);
  for (const std::u16string& extension : extensions) {
    if (&extension != &extensions.front()) text += u' ';
    text += u'*' + extension;
  }
  if (extensions.empty()) text += u'*';
  return text + u')';
}

std::u16string FirstSuffix(const NSLumShell::TSaveAsFileKind& kind) {
  const std::u16string list = NSLumShellCommon::CopyText(kind.extensions, 1024);
  // Without a separator find gives npos and substr takes the whole list.
  std::u16string first = list.substr(0, list.find(u';'));
  if (!first.empty() && first[0] == u'.') first.erase(0, 1);
  return first;
}

// Returns the pointer by reference, so the setter below assigns through the same function that
// readers call.
NSLumShell::ISaveAsResponder*& SaveAsResponder() {
  static NSLumShell::ISaveAsResponder* responder = nullptr;
  return responder;
}

}  // namespace NSLumShellClipboard

namespace NSLumShell {
void SetSaveAsResponder(ISaveAsResponder* responder) { NSLumShellClipboard::SaveAsResponder() = responder; }
}  // namespace NSLumShell
