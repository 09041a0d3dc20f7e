/*
 * Builds each entry from the file store's path and name, puts it at the front of the list and then
 * tells the listeners. The single list is held in gRecentlyUsedDocuments, so
 * CreateRecentlyUsedDocuments must run before GetRecentlyUsedDocuments, which dereferences it.
 * RemoveListener and AddRecentDocumentQuietly do nothing when there is no list.
 */
#include "app/RecentlyUsedDocuments.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/vorlith/ResultCodes.h"

namespace NSSnipora {
namespace {

std::unique_ptr<CRecentlyUsedDocuments> gRecentlyUsedDocuments;

void CheckStore(NSLumStore::TResult result) {
  NSLumStoreSupport::ThrowIfLumStoreError(result, NSVorlith::TExceptionBody());
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

TUTF16String MakeRecentDocumentDisplayName(const TUTF16String& name) {
  if (name.size() <= CRecentlyUsedDocuments::kMaximumNameUnits) return name;
  // A name of 51 units is cut to 47 and the dots bring it to 50, or to 49 when half a pair is
  // dropped.
  TUTF16String shortened = name.substr(0, CRecentlyUsedDocuments::kShortenedNameUnits);
  // Half a surrogate pair would show as a broken character.
  if (IsHighSurrogate(shortened.back())) shortened.pop_back();
  return shortened + u"...";
}

void CRecentlyUsedDocuments::RemoveListener(IRecentlyUsedDocumentsListener* listener) {
  if (!gRecentlyUsedDocuments) return;
  auto& listeners = gRecentlyUsedDocuments->fListeners;
  const auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found != listeners.end()) listeners.erase(found);
}

void CRecentlyUsedDocuments::AddDocument(NSLumStore::IFileSpec& file) {
  // The extra zeroed element ends the text even if the store fills the whole buffer.
  std::vector<char> path(NSLumStore::kPathBufferBytes + 1, 0);
  CheckStore(NSLumStoreSupport::GetLumStore().GetPath(&file, path.data()));
  std::vector<char16_t> name(NSLumStore::kNameBufferUnits + 1, 0);
  CheckStore(file.GetName(name.data()));

  Entry entry;
  entry.fPath = path.data();
  entry.fDisplayName = MakeRecentDocumentDisplayName(TUTF16String(name.data()));
  // Removing the same path first moves a known document to the front instead of listing it twice.
  // It also spares the oldest entry: with 8 entries, one of them this file, 7 remain and the
  // trimming below drops nothing.
  std::erase_if(fEntries, [&](const Entry& old) { return old.fPath == entry.fPath; });
  while (fEntries.size() > kMaximumEntries - 1) fEntries.pop_back();
  fEntries.insert(fEntries.begin(), std::move(entry));
  NotifyListeners();
}

void CRecentlyUsedDocuments::NotifyListeners() {
  // The loop runs over a copy, so a listener may add or remove listeners while it is being told.
  const std::vector<IRecentlyUsedDocumentsListener*> listeners = fListeners;
  for (IRecentlyUsedDocumentsListener* listener : listeners) {
    try {
      listener->RecentlyUsedDocumentsChanged();
    } catch (...) {
      // The others still hear of it.
    }
  }
}

void CreateRecentlyUsedDocuments() { gRecentlyUsedDocuments = std::make_unique<CRecentlyUsedDocuments>(); }
CRecentlyUsedDocuments& GetRecentlyUsedDocuments() { return *gRecentlyUsedDocuments; }
bool HasRecentlyUsedDocuments() noexcept { return gRecentlyUsedDocuments != nullptr; }
void DestroyRecentlyUsedDocuments() noexcept { gRecentlyUsedDocuments.reset(); }

void AddRecentDocumentQuietly(NSLumStore::IFileSpec* fileOrNull) noexcept {
  try {
    if (fileOrNull && gRecentlyUsedDocuments) gRecentlyUsedDocuments->AddDocument(*fileOrNull);
  } catch (...) {
    // A window going away has no one to tell.
  }
}

}  // namespace NSSnipora
