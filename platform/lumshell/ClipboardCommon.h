// What both shells' clipboards and save-as dialogs share: the MIME types of
// the flavours, reading a flavour's bytes from the supplier without letting a
// failure out, and the filter text of a file kind.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include <string>
#include <vector>

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellClipboardTesting.h"

namespace NSLumShellClipboard {

// "MIDI" gives audio/midi; "WAVE" audio/wav and audio/x-wav; any other
// flavour a private type of its name.
std::vector<std::string> MimeTypesOfFlavour(const std::u16string& flavour);
// The flavour behind a MIME type among the offered ones, or empty.
std::u16string FlavourOfMimeType(const std::vector<std::u16string>& flavours, const std::string& mimeType);
// The flavour's bytes; false when the supplier gives none or fails.
bool FetchFlavour(NSLumShell::IClipBoardDataGetter& supplier, const std::u16string& flavour,
                  std::string& bytes);
// The kind's extensions with their dots, in order (".wav", ".wave").
std::vector<std::u16string> Extensions(const NSLumShell::TSaveAsFileKind& kind);
// "WAVE file (*.wav *.wave)".
std::u16string FilterText(const NSLumShell::TSaveAsFileKind& kind);
// The first extension of a kind, without its dot ("wav").
std::u16string FirstSuffix(const NSLumShell::TSaveAsFileKind& kind);
std::u16string FlavourName(const NSLumShell::TClipboardFlavour& flavour);
// The names of a SetClipboard call, or false for arguments it refuses.
bool TakeFlavourNames(NSLumShell::ILumShell* shell, const NSLumShell::TClipboardFlavour* flavours,
                      std::int32_t count, NSLumShell::IClipBoardDataGetter* supplier,
                      std::vector<std::u16string>& names);

NSLumShell::ISaveAsResponder*& SaveAsResponder();

}  // namespace NSLumShellClipboard
