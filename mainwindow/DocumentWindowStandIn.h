// The document window as the application meets it, until the window exists:
// a window takes its document when it opens, is found by the document's
// number, and opens the export settings dialog on request.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/SniporaDocumentStandIn.h"

namespace NSSnipora {

class CSniporaWindow {
 public:
  explicit CSniporaWindow(std::unique_ptr<CSniporaDocument> document) : fDocument(std::move(document)) {}
  CSniporaDocument& GetDocument() { return *fDocument; }
  void OpenExportSettingsDialog() { ++fExportSettingsRequests; }
  int GetExportSettingsRequests() const { return fExportSettingsRequests; }

 private:
  std::unique_ptr<CSniporaDocument> fDocument;
  int fExportSettingsRequests = 0;
};

// Takes the document; the window stays open until CloseAllDocumentWindows.
void OpenDocumentWindow(std::unique_ptr<CSniporaDocument>& documentOwner);
// The open window of the document with that number, or none.
CSniporaWindow* FindWindowOfDocumentNumber(std::uint64_t number);
const std::vector<std::unique_ptr<CSniporaWindow>>& GetDocumentWindows();
void CloseAllDocumentWindows();

}  // namespace NSSnipora
