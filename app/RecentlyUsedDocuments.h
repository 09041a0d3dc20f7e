// The process-wide list of recently used document files, newest first, with
// listeners told whenever it changes. It lives in memory only: a document
// window adds its document's file when it goes, the application listens.
#pragma once

#include <string>
#include <vector>

#include "foundation/corvane/TextPackage.h"

namespace NSLumStore {
class IFileSpec;
}

namespace NSSnipora {

class IRecentlyUsedDocumentsListener {
 public:
  virtual void RecentlyUsedDocumentsChanged() = 0;

 protected:
  ~IRecentlyUsedDocumentsListener() = default;
};

class CRecentlyUsedDocuments {
 public:
  static constexpr std::size_t kMaximumEntries = 8;
  static constexpr std::size_t kMaximumNameUnits = 50;
  static constexpr std::size_t kShortenedNameUnits = 47;

  struct Entry {
    TUTF16String fDisplayName;
    std::string fPath;
  };

  // No duplicate check.
  void AddListener(IRecentlyUsedDocumentsListener* listener) { fListeners.push_back(listener); }
  // Its first occurrence, when the global list exists.
  static void RemoveListener(IRecentlyUsedDocumentsListener* listener);
  // Raises the file library's failures; the list is then unchanged.
  void AddDocument(NSLumStore::IFileSpec& file);
  // Each listener in turn; one that raises does not keep the others from hearing.
  void NotifyListeners();

  const std::vector<Entry>& GetEntries() const noexcept { return fEntries; }

 private:
  std::vector<Entry> fEntries;
  std::vector<IRecentlyUsedDocumentsListener*> fListeners;
};

// The name as the list shows it: more than 50 units become the first 47 and
// "...", never ending in the first half of a surrogate pair.
TUTF16String MakeRecentDocumentDisplayName(const TUTF16String& name);

void CreateRecentlyUsedDocuments();
CRecentlyUsedDocuments& GetRecentlyUsedDocuments();
bool HasRecentlyUsedDocuments() noexcept;
void DestroyRecentlyUsedDocuments() noexcept;

// What a document window does when it goes: the file joins the list when
// there is a list; nothing raises out of it.
void AddRecentDocumentQuietly(NSLumStore::IFileSpec* fileOrNull) noexcept;

}  // namespace NSSnipora
