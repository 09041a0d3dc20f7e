// The program's side of the file-system library: the process-wide root, media
// over its files, the file location that save and export dialogs hand to the
// exporters, specifications from and to absolute paths, name splitting and
// existence tests, and the extension lists of file-type records.
//
// Every result of the library other than success is raised at once as the
// exception that ThrowIfLumStoreError maps from it, with a cleared body;
// objects obtained so far are released on the way out. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/TextPackage.h"
#include "platform/lumstore/LumStore.h"

namespace NSLumStoreSupport {

using TFileTypeRecord = NSLumStore::TFileTypeRecord;

// Shared references release the object through its Release when the last
// one goes.
using TDirSpecRef = std::shared_ptr<NSLumStore::IDirSpec>;
using TFileSpecRef = std::shared_ptr<NSLumStore::IFileSpec>;
using TOpenReadFileRef = std::shared_ptr<NSLumStore::IOpenReadFile>;
using TWriteFileRef = std::shared_ptr<NSLumStore::IWriteFile>;

TDirSpecRef AdoptDirSpec(NSLumStore::IDirSpec* dir);
TFileSpecRef AdoptFileSpec(NSLumStore::IFileSpec* file);
TOpenReadFileRef AdoptOpenReadFile(NSLumStore::IOpenReadFile* file);
TWriteFileRef AdoptWriteFile(NSLumStore::IWriteFile* file);

// ---- The root.

// Made on first use. XOpen "Failed to open File support library" (target
// "dll") when it cannot be made; the next call tries again.
NSLumStore::ILumStore& GetLumStore();
// At exit.
void ReleaseLumStore();

// Lets tests stand in for the library's entry; null restores it.
using TLumStoreCreator = NSLumStore::ILumStore* (*)(const char*, NSLumStore::TResult*);
void SetLumStoreCreator(TLumStoreCreator creator);

// The binary-data kind {".bin;.dat;.raw", no type}.
const TFileTypeRecord& GetBinaryDataFileType();
const TUTF16String& GetExtensionSeparator();
TFileTypeRecord MakeFileTypeRecord(const TUTF16String& extensions, std::uint32_t macFileType);

// ---- Media over files.

// A file opened for reading by its specification; read-only, every write
// raises.
class COpenFile final : public NSCorvane::CMedia {
 public:
  explicit COpenFile(NSLumStore::IFileSpec& file);
  ~COpenFile() override;
  COpenFile(const COpenFile&) = delete;
  COpenFile& operator=(const COpenFile&) = delete;

  void DoReadAt(std::int64_t offset, std::int64_t length, void* destination) override;
  void DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) override;
  std::int64_t DoGetSize() override;

 private:
  NSLumStore::IReadStream* fReader = nullptr;
  NSLumStore::IOpenReadFile* fOpenFile = nullptr;
};

// A read-only medium over a file someone else opened and shares; every write
// raises, since a write that did nothing would let a caller believe its
// bytes were stored.
class COpenReadFileBridge final : public NSCorvane::CMedia {
 public:
  explicit COpenReadFileBridge(TOpenReadFileRef file);
  COpenReadFileBridge(const COpenReadFileBridge&) = delete;
  COpenReadFileBridge& operator=(const COpenReadFileBridge&) = delete;

  void DoReadAt(std::int64_t offset, std::int64_t length, void* destination) override;
  void DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) override;
  std::int64_t DoGetSize() override;

 private:
  TOpenReadFileRef fFile;
};

// A medium over the streams of a file being written. The caller keeps the
// file alive and releases it; the bridge releases nothing.
class CMediaBridge final : public NSCorvane::CMedia {
 public:
  CMediaBridge(NSLumStore::IReadStream& reader, NSLumStore::IWriteStream& writer);
  CMediaBridge(const CMediaBridge&) = delete;
  CMediaBridge& operator=(const CMediaBridge&) = delete;

  void DoReadAt(std::int64_t offset, std::int64_t length, void* destination) override;
  void DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) override;
  std::int64_t DoGetSize() override;

 private:
  NSLumStore::IReadStream& fReader;
  NSLumStore::IWriteStream& fWriter;
};

// ---- Locations and names.

// Where a file is to be written: a full path, or a folder and a name.
class TFileLocation {
 public:
  explicit TFileLocation(std::string path);
  // Keeps a clone of the folder.
  TFileLocation(NSLumStore::IDirSpec& folder, TUTF16String name);

  // A path that cannot be split raises a plain std::exception.
  TUTF16String GetName() const;
  TDirSpecRef GetFolder() const;
  // False for a path that cannot be split.
  bool Exists() const;

 private:
  std::string fPath;
  TDirSpecRef fFolder;
  TUTF16String fName;
};

// Base name and extension (with its dot).
std::pair<TUTF16String, TUTF16String> SplitFileName(const TUTF16String& name);
TUTF16String RemoveExtension(const TUTF16String& name);
bool FileExistsInDir(NSLumStore::IDirSpec& dir, const TUTF16String& name);
bool SubDirExists(NSLumStore::IDirSpec& dir, const TUTF16String& name);
// The file must exist (XNotFound otherwise).
TFileSpecRef CreateFileSpecInDir(NSLumStore::IDirSpec& dir, const TUTF16String& name);
TDirSpecRef CreateSubDirSpec(NSLumStore::IDirSpec& dir, const TUTF16String& name);
bool IsFileOfType(const TFileTypeRecord& type, NSLumStore::IFileSpec& file);
// The file's name; a failure raises, so no caller goes on with an empty name.
TUTF16String GetFileSpecName(NSLumStore::IFileSpec& file);
std::int64_t GetFileSpecSize(NSLumStore::IFileSpec& file);
TDirSpecRef GetParentDirectory(NSLumStore::IFileSpec& file);
std::string GetFileSpecPath(NSLumStore::IFileSpec& file);
TOpenReadFileRef OpenFileForReading(NSLumStore::IFileSpec& file);
// A file that takes the place of any file of that name only on Commit.
TWriteFileRef CreateFileForWriting(NSLumStore::IDirSpec& dir, const TUTF16String& name, std::uint32_t creator,
                                   std::uint32_t macFileType);
void CommitFile(NSLumStore::IWriteFile& file);
// The user's configuration folder of a maker and an application.
TDirSpecRef GetConfigurationFolder(const TUTF16String& makerName, const TUTF16String& applicationName);

// ---- Absolute paths, the system's own form of a file or folder.

// XNotFound when nothing is there.
TDirSpecRef CreateDirSpecFromPath(const std::string& path);
TFileSpecRef CreateFileSpecFromPath(const std::string& path);
std::string CreatePathFromDirSpec(NSLumStore::IDirSpec& dir);
std::string CreatePathFromFileSpec(NSLumStore::IFileSpec& file);

// ---- Extension lists: the pieces between ";" separators, compared
// ignoring case.

bool FileTypeListContains(const TFileTypeRecord& type, const TUTF16String& extension);
TUTF16String GetFirstExtension(const TFileTypeRecord& type);
std::vector<TUTF16String> SplitExtensionList(const TFileTypeRecord& type);
bool FileTypesMatch(const TFileTypeRecord& a, const TFileTypeRecord& b);

}  // namespace NSLumStoreSupport
