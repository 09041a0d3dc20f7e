// LumStore: the program's file-system library. Folders, file specifications,
// files open for reading and files being written, over POSIX.
//
// Every operation reports a result code (kLumStoreSuccess when it worked).
// Objects handed out are released through their Release; a file created for
// writing is a temporary file beside its target that takes the target's place
// only on Commit, so a failed save never touches the file it would replace,
// and a save killed before its commit leaves nothing behind (see
// CreateFileForWriting). Saving through a symbolic link writes the file it
// points to.
// Names handed in are single path components in 16-bit text; the mapping to
// the bytes on disk is lossless (see LumStoreNames.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace NSLumStore {

using TResult = std::int32_t;

constexpr TResult kLumStoreSuccess = 5000;
constexpr TResult kLumStoreOutOfMemory = 5001;
constexpr TResult kLumStoreInvalidArgument = 5002;
constexpr TResult kLumStoreInvariantCorrupt = 5003;
constexpr TResult kLumStoreIllegalCallSequence = 5004;
constexpr TResult kLumStoreLogicError = 5005;
constexpr TResult kLumStoreDiskFull = 5006;
constexpr TResult kLumStoreCannotCreate = 5007;
constexpr TResult kLumStoreLocked = 5010;
constexpr TResult kLumStoreNotReady = 5011;
constexpr TResult kLumStorePermission = 5012;
constexpr TResult kLumStoreReadError = 5013;
constexpr TResult kLumStoreWriteError = 5014;
constexpr TResult kLumStoreFormatViolation = 5015;
constexpr TResult kLumStoreUnsupported = 5016;
constexpr TResult kLumStoreCannotResolve = 5017;
constexpr TResult kLumStoreNotFound = 5020;
constexpr TResult kLumStoreTooManyOpenFiles = 5021;
constexpr TResult kLumStoreReadPastEnd = 5022;
constexpr TResult kLumStoreRuntimeError = 5023;

// Sizes of the fixed buffers that callers hand in, in units (names) or bytes
// (paths), each including the terminating 0.
constexpr std::size_t kNameBufferUnits = 1024;
constexpr std::size_t kPathBufferBytes = 4096;

// A kind of file: ";"-separated extensions with their dots (".aif;.aiff"),
// zero-terminated, then a 32-bit type code (0 = none; kept for callers, a
// Linux file carries no type code so only the extensions decide).
struct TFileTypeRecord {
  char16_t extensions[1026];
  std::uint32_t macFileType;
};
static_assert(sizeof(TFileTypeRecord) == 2056);

class IDirSpec {
 public:
  virtual void Release() = 0;
  virtual IDirSpec* Clone(TResult* result) = 0;

 protected:
  ~IDirSpec() = default;
};

class IFileSpec {
 public:
  virtual void Release() = 0;
  // Fills a buffer of kNameBufferUnits units.
  virtual TResult GetName(char16_t* nameBuffer) = 0;
  virtual IFileSpec* Clone(TResult* result) = 0;

 protected:
  ~IFileSpec() = default;
};

class IReadStream {
 public:
  // Exactly length bytes, or kLumStoreReadPastEnd when the file is shorter.
  virtual TResult ReadAt(std::int64_t offset, std::int64_t length, void* destination) = 0;

 protected:
  ~IReadStream() = default;
};

class IWriteStream {
 public:
  virtual TResult WriteAt(std::int64_t offset, std::int64_t length, const void* source) = 0;
  virtual TResult GetSize(std::int64_t* size) = 0;

 protected:
  ~IWriteStream() = default;
};

class IOpenReadFile {
 public:
  virtual void Release() = 0;
  // Owned by the open file.
  virtual IReadStream* GetReadStream() = 0;
  virtual TResult GetSize(std::int64_t* size) = 0;

 protected:
  ~IOpenReadFile() = default;
};

class IWriteFile {
 public:
  // Closes the file; a file not committed is removed and the target is untouched.
  virtual void Release() = 0;
  virtual IReadStream* GetReadStream() = 0;
  virtual IWriteStream* GetWriteStream() = 0;
  // Flushes the data to the disk and puts the file in the target's place.
  virtual TResult Commit() = 0;

 protected:
  ~IWriteFile() = default;
};

// Absolute paths (8-bit, as the system takes them) to and from specifications.
class IPathConverter {
 public:
  virtual IDirSpec* DirSpecFromPath(const char* path, TResult* result) = 0;
  // Fills a buffer of kPathBufferBytes bytes.
  virtual TResult PathFromDirSpec(char* pathBuffer, IDirSpec* dir) = 0;
  virtual IFileSpec* FileSpecFromPath(const char* path, TResult* result) = 0;
  virtual TResult PathFromFileSpec(char* pathBuffer, IFileSpec* file) = 0;

 protected:
  ~IPathConverter() = default;
};

class ILumStore {
 public:
  virtual void Release() = 0;

  // Folder and name of a full path; kLumStoreNotFound when it cannot be split
  // (not absolute, no last component, or the folder does not exist).
  virtual IDirSpec* SplitPath(const char* path, char16_t* nameBuffer, TResult* result) = 0;
  virtual TResult GetPath(IFileSpec* file, char* pathBuffer) = 0;
  virtual TResult IsFileOfType(const TFileTypeRecord* type, IFileSpec* file, int* flag) = 0;
  virtual IOpenReadFile* OpenFileForReading(IFileSpec* file, TResult* result) = 0;
  virtual IWriteFile* CreateFileForWriting(IDirSpec* dir, const char16_t* name, std::uint32_t creator,
                                           std::uint32_t fileType, TResult* result) = 0;
  // In place, in a buffer of kNameBufferUnits units.
  virtual TResult RemoveExtension(char16_t* nameBuffer) = 0;
  // The extension keeps its dot; a name whose only dot is its first unit has none.
  virtual TResult SplitFileName(const char16_t* name, char16_t* baseBuffer, char16_t* extensionBuffer) = 0;
  virtual TResult FileExists(IDirSpec* dir, const char16_t* name, int* flag) = 0;
  virtual TResult DirectoryExists(IDirSpec* dir, const char16_t* name, int* flag) = 0;
  // kLumStoreNotFound when there is no such file.
  virtual IFileSpec* GetFileSpec(IDirSpec* dir, const char16_t* name, TResult* result) = 0;
  virtual IDirSpec* GetSubDirSpec(IDirSpec* dir, const char16_t* name, TResult* result) = 0;
  virtual TResult GetFileSize(IFileSpec* file, std::int64_t* size) = 0;
  virtual IDirSpec* GetParentDirectory(IFileSpec* file, TResult* result) = 0;
  // The user's configuration folder for a maker and an application
  // (an empty sub-folder name gives the maker's folder); made when missing.
  virtual IDirSpec* GetFolder(const char16_t* folderName, const char16_t* subFolderName, TResult* result) = 0;
  // Owned by the root; never released by the caller.
  virtual IPathConverter* GetPathConverter() = 0;

 protected:
  ~ILumStore() = default;
};

// A file being written is unnamed until its commit where the file system
// allows it; tests turn that off to exercise the named temporary file that
// other file systems get.
void SetUnnamedTemporaryFilesAllowed(bool allowed);

}  // namespace NSLumStore

// The only interface name served is "ILumStore"; any other answers null
// with kLumStoreUnsupported.
NSLumStore::ILumStore* LumStore_Create(const char* interfaceName, NSLumStore::TResult* result);
