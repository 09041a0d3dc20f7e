// Hooks for tests of the clipboard and the save-as dialog, in both shells:
// what the clipboard offers and its bytes as a pasting program fetches them,
// and a responder that answers the save-as dialog in place of a person.
#pragma once

#include <string>
#include <vector>

namespace NSLumShell {

// The MIME types on the clipboard now.
std::vector<std::string> GetClipboardTypesForTesting();
// The bytes of one type, fetched on request; false when it is not there.
bool ReadClipboardForTesting(const std::string& mimeType, std::string& bytes);
// Plain text on the clipboard, as another program would put it there.
void SetClipboardTextForTesting(const std::string& text);

struct TSaveAsAnswer {
  bool save = false;
  std::string path;        // the file chosen (absolute, UTF-8)
  int kindIndex = 0;       // the filter chosen
  std::string screenshot;  // where the Qt shell saves the dialog as a PNG, or empty
};

class ISaveAsResponder {
 public:
  // The dialog's prompt, default name and filter texts, one per kind.
  virtual TSaveAsAnswer AnswerSaveAs(const std::u16string& prompt, const std::u16string& defaultName,
                                     const std::vector<std::u16string>& filters) = 0;

 protected:
  ~ISaveAsResponder() = default;
};

// Null restores the interactive dialog.
void SetSaveAsResponder(ISaveAsResponder* responder);

}  // namespace NSLumShell
