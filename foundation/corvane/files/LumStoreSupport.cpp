/*
 * Wraps the LumStore library, whose calls report result codes and hand out objects that need
 * Release, in shared pointers and exceptions. Calls go through the root object that GetLumStore
 * creates on first use and keeps until ReleaseLumStore. Names and paths are checked before their
 * pointers are passed on, result codes are raised by Check, and new objects mostly come through
 * Obtain, which ties them to a shared pointer. The media classes below put the same error handling
 * over open files and streams. A creator set with SetLumStoreCreator counts only if it is set
 * before the root is made.
 */
#include "foundation/corvane/files/LumStoreSupport.h"

#include <algorithm>
#include <exception>
#include <new>

#include "foundation/vorlith/Vorlith.h"

namespace NSLumStoreSupport {

namespace {

using NSLumStore::TResult;

// Placed in a result variable before a call, so that a call which never writes its result counts
// as failed instead of passing for a success.
constexpr TResult kPresetLogicError = 5005;
constexpr TResult kNotFound = 5020;
constexpr TResult kInvalidArgument = 5002;
// What a library that answers success without an object has broken.
constexpr TResult kInvariantCorrupt = 5003;

// Holds one reference, which ReleaseLumStore gives back.
NSLumStore::ILumStore* gRoot = nullptr;
// Null means that LumStore_Create makes the root.
TLumStoreCreator gCreator = nullptr;

void Check(TResult result) { ThrowIfLumStoreError(result, NSVorlith::TExceptionBody()); }

// The size that an open file or a write stream reports.
template <class T>
std::int64_t SizeOf(T& sized) {
  std::int64_t size = 0;
  Check(sized.GetSize(&size));
  return size;
}

// What the library never reports but a caller must not go on from: a plain
// standard exception, raised through the family so it carries a body.
[[noreturn]] void RaisePlain() {
  NSVorlith::RaiseException(
      NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody()).SetException(std::exception()));
}

// A name goes to the library as a zero-terminated buffer; a 0 inside the
// name would silently cut it there and name another file.
const char16_t* NameArgument(const TUTF16String& name) {
  // The limit is >= because the terminating 0 needs a unit of its own: a name of exactly
  // kNameBufferUnits units is refused. RemoveExtension depends on this bound for its copy.
  if (name.find(u'\0') != TUTF16String::npos || name.size() >= NSLumStore::kNameBufferUnits)
    Check(kInvalidArgument);
  // Points into the caller's string, so it is valid only while that string lives unchanged.
  return name.c_str();
}

const char* PathArgument(const std::string& path) {
  // The same rule about an inner 0 as for names, but without a length limit.
  if (path.find('\0') != std::string::npos) Check(kInvalidArgument);
  return path.c_str();
}

TUTF16String FromBuffer(const char16_t* buffer, std::size_t capacity) {
  // Stops at the capacity as well, so a buffer that was filled without a closing 0 is not read
  // past its end.
  std::size_t length = 0;
  while (length < capacity && buffer[length] != 0) ++length;
  return TUTF16String(buffer, length);
}

TUTF16String ExtensionList(const TFileTypeRecord& type) {
  return FromBuffer(type.extensions, std::size(type.extensions));
}

// Empty entries are kept: ".bin;.dat" gives two entries, ".bin;" gives ".bin" and an empty one,
// and an empty list gives one empty entry. The result therefore has at least one entry, which
// GetFirstExtension needs for its front().
std::vector<TUTF16String> SplitList(const TUTF16String& list) {
  std::vector<TUTF16String> entries;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(u';', start);
    if (end == TUTF16String::npos) {
      entries.push_back(list.substr(start));
      return entries;
    }
    entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
}

template <class T>
std::shared_ptr<T> Adopt(T* object) {
  // Null stays a null pointer, so the deleter is never handed one. For a real object the shared
  // pointer takes over the caller's reference and ends it with Release, not delete.
  if (object == nullptr) return nullptr;
  try {
    return std::shared_ptr<T>(object, [](T* p) { p->Release(); });
  } catch (...) {
    object->Release();
    throw;
  }
}

// Calls make with the out-result preset, takes the object it answers and
// raises on a result other than success (the object is released then).
template <class F>
auto Obtain(F&& make, TResult preset = kPresetLogicError) {
  // If the call leaves the result untouched, the default preset makes Check raise 5005, whereas a
  // caller that passes 5000 lets it count as success.
  TResult result = preset;
  // Adopted before the check, so that an object handed out together with an error is released
  // while the exception unwinds.
  auto object = Adopt(make(&result));
  Check(result);
  return object;
}

}  // namespace

// This and the next three take over the reference they are given; the caller must not release it
// again.
TDirSpecRef AdoptDirSpec(NSLumStore::IDirSpec* dir) { return Adopt(dir); }
TFileSpecRef AdoptFileSpec(NSLumStore::IFileSpec* file) { return Adopt(file); }
TOpenReadFileRef AdoptOpenReadFile(NSLumStore::IOpenReadFile* file) { return Adopt(file); }
TWriteFileRef AdoptWriteFile(NSLumStore::IWriteFile* file) { return Adopt(file); }

// ---- The root.

NSLumStore::ILumStore& GetLumStore() {
  if (gRoot != nullptr) return *gRoot;
  NSLumStore::ILumStore* root = nullptr;
  try {
    // Preset to success, so a creator that does not write the result is judged by the object
    // alone.
    TResult result = 5000;
    root = (gCreator != nullptr ? gCreator : &LumStore_Create)("ILumStore", &result);
    Check(result);
    // This exception does not leave the function: the handler below replaces it, like any other
    // failure here, with XOpen for the library target.
    if (root == nullptr) RaisePlain();
  } catch (...) {
    // A creator may answer an object and an error at once; that object has no other owner yet.
    if (root != nullptr) root->Release();
    NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                  .SetException(NSVorlith::XOpen("Failed to open File support library"))
                                  .SetTargetObjectType(NSVorlith::MakeDllTargetType()));
  }
  // Stored only after success, so after a failure the next call tries to open the library again.
  gRoot = root;
  return *gRoot;
}

// References got from GetLumStore earlier must not be used after this. The next call of
// GetLumStore makes a new root.
void ReleaseLumStore() {
  if (gRoot != nullptr) {
    gRoot->Release();
    gRoot = nullptr;
  }
}

void SetLumStoreCreator(TLumStoreCreator creator) { gCreator = creator; }

TFileTypeRecord MakeFileTypeRecord(const TUTF16String& extensions, std::uint32_t macFileType) {
  TFileTypeRecord record{};
  // At most 1024 units are copied and the closing 0 goes to index count, at the latest 1024, so
  // the array needs room for 1025. A longer list is cut there, even within an entry.
  const std::size_t count = std::min<std::size_t>(extensions.size(), 1024);
  std::copy_n(extensions.begin(), count, record.extensions);
  record.extensions[count] = 0;
  record.macFileType = macFileType;
  return record;
}

const TFileTypeRecord& GetBinaryDataFileType() {
  // With type code 0, FileTypesMatch can match this type by extension only.
  static const TFileTypeRecord kBinaryData = MakeFileTypeRecord(u".bin;.dat;.raw", 0);
  return kBinaryData;
}

const TUTF16String& GetExtensionSeparator() {
  static const TUTF16String kSeparator = u";";
  return kSeparator;
}

// ---- Media over files.

COpenFile::COpenFile(NSLumStore::IFileSpec& file) {
  // Raw pointers are used here, so each failure has to release the opened file by hand: the
  // destructor does not run for a constructor that throws.
  TResult result = kPresetLogicError;
  NSLumStore::IOpenReadFile* opened = GetLumStore().OpenFileForReading(&file, &result);
  NSLumStore::IReadStream* reader = result == 5000 && opened != nullptr ? opened->GetReadStream() : nullptr;
  // Success without a reader becomes an error here, because DoReadAt uses fReader without testing
  // it.
  if (result == 5000 && reader == nullptr) result = kInvariantCorrupt;
  if (result != 5000) {
    if (opened != nullptr) opened->Release();
    Check(result);
  }
  // Set only when both are present. The reader comes from the open file and is not released
  // separately.
  fOpenFile = opened;
  fReader = reader;
}

COpenFile::~COpenFile() {
  if (fOpenFile != nullptr) fOpenFile->Release();
}

void COpenFile::DoReadAt(std::int64_t offset, std::int64_t length, void* destination) {
  Check(fReader->ReadAt(offset, length, destination));
}

// Opened for reading only, so every write raises, whatever its offset and length.
void COpenFile::DoWriteAt(std::int64_t, std::int64_t, const void*) { RaisePlain(); }

std::int64_t COpenFile::DoGetSize() { return SizeOf(*fOpenFile); }

COpenReadFileBridge::COpenReadFileBridge(TOpenReadFileRef file) : fFile(std::move(file)) {
  // Tests the member and not the parameter, which has been moved from by now. The methods below
  // use fFile without a test.
  if (fFile == nullptr) Check(kInvalidArgument);
}

void COpenReadFileBridge::DoReadAt(std::int64_t offset, std::int64_t length, void* destination) {
  // The stream is asked for again at each read; fFile keeps the file open in between.
  Check(fFile->GetReadStream()->ReadAt(offset, length, destination));
}

void COpenReadFileBridge::DoWriteAt(std::int64_t, std::int64_t, const void*) { RaisePlain(); }

std::int64_t COpenReadFileBridge::DoGetSize() { return SizeOf(*fFile); }

// Takes no share in either stream, so the caller must keep both alive as long as the bridge is
// used.
CMediaBridge::CMediaBridge(NSLumStore::IReadStream& reader, NSLumStore::IWriteStream& writer)
    : fReader(reader), fWriter(writer) {}

void CMediaBridge::DoReadAt(std::int64_t offset, std::int64_t length, void* destination) {
  Check(fReader.ReadAt(offset, length, destination));
}

void CMediaBridge::DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) {
  Check(fWriter.WriteAt(offset, length, source));
}

// The size is the writer's, not the reader's.
std::int64_t CMediaBridge::DoGetSize() { return SizeOf(fWriter); }

// ---- Locations and names.

namespace {

// The folder of a path location and the name it fills in; 5020 when the
// path cannot be split.
TDirSpecRef SplitPath(const std::string& path, TUTF16String& name, TResult& result) {
  char16_t buffer[NSLumStore::kNameBufferUnits] = {};
  result = kPresetLogicError;
  // Such a path would be cut at the 0 and name another place. It is answered as not found without
  // asking the library, so that callers treat it like any path that cannot be split.
  if (path.find('\0') != std::string::npos) {
    result = kNotFound;
    return nullptr;
  }
  // Adopt and not Obtain, because the result goes back to the caller: Exists answers false for
  // 5020 where the others raise.
  TDirSpecRef folder = Adopt(GetLumStore().SplitPath(path.c_str(), buffer, &result));
  if (result == 5000 && folder == nullptr) result = kInvariantCorrupt;
  // The name is filled in on success only; otherwise the caller's string stays as it was.
  if (result == 5000) name = FromBuffer(buffer, std::size(buffer));
  return folder;
}

}  // namespace

// This form leaves fFolder null, and by that each method knows it must split the path first. The
// split is repeated at every call.
TFileLocation::TFileLocation(std::string path) : fPath(std::move(path)) {}

TFileLocation::TFileLocation(NSLumStore::IDirSpec& folder, TUTF16String name) : fName(std::move(name)) {
  // A clone, so the location does not depend on how long the caller keeps its folder.
  fFolder = Obtain([&](TResult* result) { return folder.Clone(result); });
}

TUTF16String TFileLocation::GetName() const {
  if (fFolder != nullptr) return fName;
  TUTF16String name;
  TResult result = 0;
  SplitPath(fPath, name, result);
  // A path that cannot be split raises a plain standard exception here, while GetFolder lets Check
  // raise the library's own error.
  if (result == kNotFound) RaisePlain();
  Check(result);
  return name;
}

TDirSpecRef TFileLocation::GetFolder() const {
  if (fFolder != nullptr) return fFolder;
  TUTF16String name;
  TResult result = 0;
  TDirSpecRef folder = SplitPath(fPath, name, result);
  Check(result);
  return folder;
}

bool TFileLocation::Exists() const {
  if (fFolder != nullptr) return FileExistsInDir(*fFolder, fName);
  TUTF16String name;
  TResult result = 0;
  TDirSpecRef folder = SplitPath(fPath, name, result);
  // A path that cannot be split names no file, so the answer is false; other errors still raise.
  if (result == kNotFound) return false;
  Check(result);
  return FileExistsInDir(*folder, name);
}

std::pair<TUTF16String, TUTF16String> SplitFileName(const TUTF16String& name) {
  // Each buffer has the size of a full name, so either part could take all of it.
  char16_t base[NSLumStore::kNameBufferUnits] = {};
  char16_t extension[NSLumStore::kNameBufferUnits] = {};
  Check(GetLumStore().SplitFileName(NameArgument(name), base, extension));
  return {FromBuffer(base, std::size(base)), FromBuffer(extension, std::size(extension))};
}

TUTF16String RemoveExtension(const TUTF16String& name) {
  // Called for its check alone: it ensures that the copy below fits the zeroed buffer and leaves a
  // closing 0.
  NameArgument(name);
  char16_t buffer[NSLumStore::kNameBufferUnits] = {};
  // The library changes the name in place, so it works on a copy and the caller's string stays
  // untouched.
  std::copy(name.begin(), name.end(), buffer);
  Check(GetLumStore().RemoveExtension(buffer));
  return FromBuffer(buffer, std::size(buffer));
}

bool FileExistsInDir(NSLumStore::IDirSpec& dir, const TUTF16String& name) {
  int flag = 0;
  Check(GetLumStore().FileExists(&dir, NameArgument(name), &flag));
  return flag != 0;
}

bool SubDirExists(NSLumStore::IDirSpec& dir, const TUTF16String& name) {
  int flag = 0;
  Check(GetLumStore().DirectoryExists(&dir, NameArgument(name), &flag));
  return flag != 0;
}

TFileSpecRef CreateFileSpecInDir(NSLumStore::IDirSpec& dir, const TUTF16String& name) {
  return Obtain([&](TResult* result) { return GetLumStore().GetFileSpec(&dir, NameArgument(name), result); });
}

TDirSpecRef CreateSubDirSpec(NSLumStore::IDirSpec& dir, const TUTF16String& name) {
  return Obtain(
      [&](TResult* result) { return GetLumStore().GetSubDirSpec(&dir, NameArgument(name), result); });
}

bool IsFileOfType(const TFileTypeRecord& type, NSLumStore::IFileSpec& file) {
  int flag = 0;
  Check(GetLumStore().IsFileOfType(&type, &file, &flag));
  return flag != 0;
}

TUTF16String GetFileSpecName(NSLumStore::IFileSpec& file) {
  char16_t buffer[NSLumStore::kNameBufferUnits] = {};
  Check(file.GetName(buffer));
  return FromBuffer(buffer, std::size(buffer));
}

std::int64_t GetFileSpecSize(NSLumStore::IFileSpec& file) {
  std::int64_t size = 0;
  Check(GetLumStore().GetFileSize(&file, &size));
  return size;
}

TDirSpecRef GetParentDirectory(NSLumStore::IFileSpec& file) {
  return Obtain([&](TResult* result) { return GetLumStore().GetParentDirectory(&file, result); });
}

std::string GetFileSpecPath(NSLumStore::IFileSpec& file) {
  char buffer[NSLumStore::kPathBufferBytes] = {};
  Check(GetLumStore().GetPath(&file, buffer));
  return buffer;
}

TOpenReadFileRef OpenFileForReading(NSLumStore::IFileSpec& file) {
  return Obtain([&](TResult* result) { return GetLumStore().OpenFileForReading(&file, result); });
}

TWriteFileRef CreateFileForWriting(NSLumStore::IDirSpec& dir, const TUTF16String& name, std::uint32_t creator,
                                   std::uint32_t macFileType) {
  return Obtain(
      [&](TResult* result) {
        // The preset below is 5000 instead of the error, so the creation fails only if the library
        // writes an error into the result.
        return GetLumStore().CreateFileForWriting(&dir, NameArgument(name), creator, macFileType, result);
      },
      5000);
}

void CommitFile(NSLumStore::IWriteFile& file) { Check(file.Commit()); }

TDirSpecRef GetConfigurationFolder(const TUTF16String& makerName, const TUTF16String& applicationName) {
  // Checked before the call, so a bad application name raises ahead of a bad maker name.
  const char16_t* subFolder = applicationName.empty() ? u"" : NameArgument(applicationName);
  return Obtain(
      [&](TResult* result) { return GetLumStore().GetFolder(NameArgument(makerName), subFolder, result); },
      5000);
}

// ---- Absolute paths. Every converter result is tested: a path that was
// not filled in must not pass for one.

TDirSpecRef CreateDirSpecFromPath(const std::string& path) {
  return Obtain([&](TResult* result) {
    // The converter is borrowed from the root and not released here. PathArgument raises before
    // the library is asked.
    return GetLumStore().GetPathConverter()->DirSpecFromPath(PathArgument(path), result);
  });
}

TFileSpecRef CreateFileSpecFromPath(const std::string& path) {
  return Obtain([&](TResult* result) {
    return GetLumStore().GetPathConverter()->FileSpecFromPath(PathArgument(path), result);
  });
}

std::string CreatePathFromDirSpec(NSLumStore::IDirSpec& dir) {
  // Zeroed beforehand, so a buffer the library left alone reads as an empty path and not as stray
  // bytes.
  char buffer[NSLumStore::kPathBufferBytes] = {};
  Check(GetLumStore().GetPathConverter()->PathFromDirSpec(buffer, &dir));
  return buffer;
}

std::string CreatePathFromFileSpec(NSLumStore::IFileSpec& file) {
  char buffer[NSLumStore::kPathBufferBytes] = {};
  Check(GetLumStore().GetPathConverter()->PathFromFileSpec(buffer, &file));
  return buffer;
}

// ---- Extension lists.

bool FileTypeListContains(const TFileTypeRecord& type, const TUTF16String& extension) {
  for (const TUTF16String& entry : SplitList(ExtensionList(type))) {
    // Whole entries are compared, dot included: ".DAT" finds ".dat", but "dat" does not.
    if (NSTextPackageUtils::CompareUTF16IgnoringCase(entry, extension) == NSTextPackageUtils::kCompareEqual)
      return true;
  }
  return false;
}

TUTF16String GetFirstExtension(const TFileTypeRecord& type) { return SplitList(ExtensionList(type)).front(); }

std::vector<TUTF16String> SplitExtensionList(const TFileTypeRecord& type) {
  return SplitList(ExtensionList(type));
}

bool FileTypesMatch(const TFileTypeRecord& a, const TFileTypeRecord& b) {
  // Equal codes settle the match unless they are 0, which counts as no code. Different codes do
  // not rule a match out; the extensions then decide.
  if (a.macFileType != 0 && a.macFileType == b.macFileType) return true;
  // One shared entry is enough: ".bin;.dat;.raw" and ".txt;.DAT" match at the second entry of b.
  // Two empty lists match as well, since each splits into one empty entry.
  for (const TUTF16String& entry : SplitList(ExtensionList(b))) {
    if (FileTypeListContains(a, entry)) return true;
  }
  return false;
}

}  // namespace NSLumStoreSupport
