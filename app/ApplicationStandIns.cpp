/*
 * Keeps one process-wide list of recent-documents listeners; GetRecentlyUsedDocuments dereferences
 * the pointer, so it may be called only between creation and destruction.
 */
#include "app/ApplicationStandIns.h"

#include <algorithm>
#include <memory>

namespace NSSnipora {
namespace {
std::unique_ptr<CRecentlyUsedDocuments> gRecentlyUsedDocuments;
}  // namespace

// Takes out one entry per call, so a listener added twice must be removed twice.
void CRecentlyUsedDocuments::RemoveListener(IRecentlyUsedDocumentsListener* listener) {
  const auto found = std::find(fListeners.begin(), fListeners.end(), listener);
  if (found != fListeners.end()) fListeners.erase(found);
}

void CRecentlyUsedDocuments::NotifyListeners() {
  // Walks a copy, so a listener may add or remove entries during its call.
  const std::vector<IRecentlyUsedDocumentsListener*> listeners = fListeners;
  for (IRecentlyUsedDocumentsListener* listener : listeners) listener->RecentlyUsedDocumentsChanged();
}

void CreateRecentlyUsedDocuments() { gRecentlyUsedDocuments = std::make_unique<CRecentlyUsedDocuments>(); }
CRecentlyUsedDocuments& GetRecentlyUsedDocuments() { return *gRecentlyUsedDocuments; }
bool HasRecentlyUsedDocuments() noexcept { return gRecentlyUsedDocuments != nullptr; }
void DestroyRecentlyUsedDocuments() noexcept { gRecentlyUsedDocuments.reset(); }

void OpenAboutBox() {}
void OpenPreferencesDialog() {}

}  // namespace NSSnipora
