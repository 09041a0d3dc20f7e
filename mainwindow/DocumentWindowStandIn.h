// The document window as the application meets it, until the window exists:
// a window takes its document when it opens, is found by the number its
// document got, and opens the export settings dialog on request.
#pragma once

#if SNIPORA_MAIN_WINDOW
#include "mainwindow/SniporaWindow.h"
#else

#include <cstdint>
#include <memory>
#include <vector>

#include "document/SniporaDocument.h"

namespace NSSnipora {

class CSniporaWindow {
 public:
  explicit CSniporaWindow(std::unique_ptr<CSniporaDocument> document);
  CSniporaDocument& GetDocument() { return *fDocument; }
  // Messages about a document carry this number, never its address: the
  // number of a closed document finds nothing. Unique in the process.
  std::uint64_t GetDocumentNumber() const { return fDocumentNumber; }
  void OpenExportSettingsDialog() { ++fExportSettingsRequests; }
  int GetExportSettingsRequests() const { return fExportSettingsRequests; }

 private:
  std::unique_ptr<CSniporaDocument> fDocument;
  std::uint64_t fDocumentNumber;
  int fExportSettingsRequests = 0;
};

// Takes the document; the window stays open until CloseAllDocumentWindows.
void OpenDocumentWindow(std::unique_ptr<CSniporaDocument>& documentOwner);
// The open window of the document with that number, or none.
CSniporaWindow* FindWindowOfDocumentNumber(std::uint64_t number);
const std::vector<std::unique_ptr<CSniporaWindow> >& GetDocumentWindows();
void CloseAllDocumentWindows();

}  // namespace NSSnipora

#endif
