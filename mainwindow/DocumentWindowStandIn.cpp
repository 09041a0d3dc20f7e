/*
 * Holds the open document windows in one process-wide list: opening appends a window that takes
 * over the document, lookup searches the list by document number, and closing empties it, which
 * destroys the windows together with their documents.
 */
#include "mainwindow/DocumentWindowStandIn.h"

namespace NSSnipora {
namespace {
std::vector<std::unique_ptr<CSniporaWindow>> gWindows;
// Incremented before use, so numbering starts at 1.
std::uint64_t gLastDocumentNumber = 0;
}  // namespace

CSniporaWindow::CSniporaWindow(std::unique_ptr<CSniporaDocument> document)
    : fDocument(std::move(document)), fDocumentNumber(++gLastDocumentNumber) {}

void OpenDocumentWindow(std::unique_ptr<CSniporaDocument>& documentOwner) {
  gWindows.push_back(std::make_unique<CSniporaWindow>(std::move(documentOwner)));
}

CSniporaWindow* FindWindowOfDocumentNumber(std::uint64_t number) {
  for (const auto& window : gWindows)
    if (window->GetDocumentNumber() == number) return window.get();
  return nullptr;
}

const std::vector<std::unique_ptr<CSniporaWindow>>& GetDocumentWindows() { return gWindows; }

void CloseAllDocumentWindows() { gWindows.clear(); }

}  // namespace NSSnipora
