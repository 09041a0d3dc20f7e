// The application's parts that the start and end call but that come later:
// the recent-documents list, the about box and the preferences dialog. Each keeps the interface its callers
// use and does the least.
#pragma once

#include <vector>

namespace NSSnipora {

class IRecentlyUsedDocumentsListener {
 public:
  virtual void RecentlyUsedDocumentsChanged() = 0;

 protected:
  ~IRecentlyUsedDocumentsListener() = default;
};

class CRecentlyUsedDocuments {
 public:
  // No duplicate check.
  void AddListener(IRecentlyUsedDocumentsListener* listener) { fListeners.push_back(listener); }
  void RemoveListener(IRecentlyUsedDocumentsListener* listener);
  void NotifyListeners();

 private:
  std::vector<IRecentlyUsedDocumentsListener*> fListeners;
};

void CreateRecentlyUsedDocuments();
CRecentlyUsedDocuments& GetRecentlyUsedDocuments();
bool HasRecentlyUsedDocuments() noexcept;
void DestroyRecentlyUsedDocuments() noexcept;

// Opens the about box; nothing to show yet.
void OpenAboutBox();
// Opens the preferences dialog; nothing to show yet.
void OpenPreferencesDialog();

}  // namespace NSSnipora
