/*
 * Gives access to folders and files through POSIX calls, with results instead of exceptions.
 * LumStore_Create returns the root object, which makes folder and file specs; these hold only path
 * strings, and the root turns them into open files. Names cross the interface as 16-bit text and
 * are kept as disk bytes inside. A save goes to a temporary file beside its target, and only
 * Commit renames it over the target, so the order is create, write, commit, release; a release
 * without a commit drops the data. Streams and the path converter live inside the object that
 * returned them and end with its Release.
 */
#include "platform/lumstore/LumStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <string_view>

#include "platform/lumstore/LumStoreNames.h"

namespace NSLumStore {

namespace {

// Runs f and turns anything it throws into a result, so that no exception
// leaves the library.
template <class F>
TResult Guarded(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return kLumStoreOutOfMemory;
  } catch (...) {
    return kLumStoreRuntimeError;
  }
}

template <class T, class F>
T* GuardedMake(TResult* result, F&& f) {
  // f receives the pointer by reference and sets it when the object is ready. If f reports an
  // error after that, the object is released, so a caller gets either a success with an object or
  // an error with null. The result pointer itself may be null.
  T* object = nullptr;
  const TResult r = Guarded([&] { return f(object); });
  if (r != kLumStoreSuccess && object != nullptr) {
    object->Release();
    object = nullptr;
  }
  if (result != nullptr) *result = r;
  return object;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  // The root already ends in a slash: "/" and "a" give "/a", while "/a" and "b" give "/a/b".
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Reads at most limit units. A return value equal to limit means that no terminating zero was
// found, which the callers treat as a name that is too long.
std::size_t UnitLength(const char16_t* text, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// A name handed in: 16-bit text of one path component.
TResult NameFromText(const char16_t* text, std::string& bytes) {
  if (text == nullptr) return kLumStoreInvalidArgument;
  const std::size_t length = UnitLength(text, kNameBufferUnits);
  if (length >= kNameBufferUnits) return kLumStoreInvalidArgument;
  const TResult r = TextToDiskName(std::u16string_view(text, length), bytes);
  if (r != kLumStoreSuccess) return r;
  // The check is made on the converted bytes, since those are what the file system will see.
  return IsValidComponent(bytes) ? kLumStoreSuccess : kLumStoreInvalidArgument;
}

// The buffer's size is not passed, so it must hold kNameBufferUnits units. Text of exactly that
// length is refused because the terminating zero would not fit. On an error the buffer is left as
// it was.
TResult CopyTextOut(std::u16string_view text, char16_t* buffer) {
  if (buffer == nullptr || text.size() >= kNameBufferUnits) return kLumStoreInvalidArgument;
  std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = 0;
  return kLumStoreSuccess;
}

// The same contract as CopyTextOut, in bytes: the buffer must hold kPathBufferBytes, and the copy
// of size + 1 includes the terminating zero.
TResult CopyPathOut(const std::string& path, char* buffer) {
  if (buffer == nullptr || path.size() >= kPathBufferBytes) return kLumStoreInvalidArgument;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return kLumStoreSuccess;
}

// The extension starts at the last dot, unless that dot opens the name.
std::size_t ExtensionStart(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  // For "loop.wav" this is 4 and for "a.tar.gz" it is 5. ".wav" has no extension, so the answer is
  // its length, 4, and cutting there removes nothing.
  return (dot == std::u16string_view::npos || dot == 0) ? name.size() : dot;
}

// Only A to Z are folded, whatever the locale; other letters must match exactly.
char16_t FoldASCII(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualIgnoringASCIICase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldASCII(a[i]) != FoldASCII(b[i])) return false;
  }
  return true;
}

// kOther is everything that exists and is not a directory, so devices and pipes count as files
// here.
enum class EKind { kMissing, kDirectory, kOther };

// Follows links, as opening the file would.
TResult Classify(const std::string& path, EKind& kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // ENOTDIR means that something earlier in the path is not a folder, so nothing can exist at
    // the path. Both cases are an answer and not a failure. A link whose target is gone also ends
    // up here.
    if (errno == ENOENT || errno == ENOTDIR) {
      kind = EKind::kMissing;
      return kLumStoreSuccess;
    }
    return ResultFromErrno(errno);
  }
  kind = S_ISDIR(info.st_mode) ? EKind::kDirectory : EKind::kOther;
  return kLumStoreSuccess;
}

// A lone "/" is kept: "/a//" becomes "/a" and "///" becomes "/". JoinPath relies on this form.
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Holds a path and nothing open, so the folder may be gone by the time the spec is used. The
// destructor is private, which leaves Release as the way to free it.
class CDirSpec final : public IDirSpec {
 public:
  explicit CDirSpec(std::string path) : fPath(std::move(path)) {}
  void Release() override { delete this; }
  IDirSpec* Clone(TResult* result) override {
    return GuardedMake<IDirSpec>(result, [&](IDirSpec*& out) {
      out = new CDirSpec(fPath);
      return kLumStoreSuccess;
    });
  }
  const std::string& Path() const { return fPath; }

 private:
  ~CDirSpec() = default;
  std::string fPath;
};

// Folder and name are kept apart as disk bytes. Path joins them without going through 16-bit text;
// only GetName converts.
class CFileSpec final : public IFileSpec {
 public:
  CFileSpec(std::string dir, std::string name) : fDir(std::move(dir)), fName(std::move(name)) {}
  void Release() override { delete this; }
  TResult GetName(char16_t* nameBuffer) override {
    return Guarded([&] { return CopyTextOut(DiskNameToText(fName), nameBuffer); });
  }
  IFileSpec* Clone(TResult* result) override {
    return GuardedMake<IFileSpec>(result, [&](IFileSpec*& out) {
      out = new CFileSpec(fDir, fName);
      return kLumStoreSuccess;
    });
  }
  const std::string& Dir() const { return fDir; }
  const std::string& Name() const { return fName; }
  std::string Path() const { return JoinPath(fDir, fName); }

 private:
  ~CFileSpec() = default;
  std::string fDir;
  std::string fName;
};

// Refers to the descriptor of the file object that contains it and does not close it. Reads carry
// their own offset and do not move the descriptor's file position.
class CReadStream final : public IReadStream {
 public:
  explicit CReadStream(const int& fd) : fFD(fd) {}
  TResult ReadAt(std::int64_t offset, std::int64_t length, void* destination) override {
    // A length of 0 succeeds even with a null destination.
    if (offset < 0 || length < 0 || (length > 0 && destination == nullptr)) return kLumStoreInvalidArgument;
    auto* out = static_cast<unsigned char*>(destination);
    while (length > 0) {
      // pread may return less than was asked for. If 4 of 10 bytes arrive from offset 0, the next
      // round asks for 6 from offset 4.
      const ssize_t n = ::pread(fFD, out, static_cast<std::size_t>(length), offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ResultFromErrno(errno);
      }
      // The file ended before the request was filled. The bytes read so far are already in the
      // destination, although the call reports an error.
      if (n == 0) return kLumStoreReadPastEnd;
      out += n;
      offset += n;
      length -= n;
    }
    return kLumStoreSuccess;
  }

 private:
  const int& fFD;
};

// Asks the descriptor and not a path, so it also works for a file that has no name yet.
TResult SizeOfDescriptor(int fd, std::int64_t* size) {
  if (size == nullptr) return kLumStoreInvalidArgument;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ResultFromErrno(errno);
  *size = info.st_size;
  return kLumStoreSuccess;
}

// Owns the descriptor and closes it on Release, after which the stream it handed out is no longer
// valid.
class COpenReadFile final : public IOpenReadFile {
 public:
  explicit COpenReadFile(int fd) : fFD(fd), fStream(fFD) {}
  void Release() override { delete this; }
  IReadStream* GetReadStream() override { return &fStream; }
  TResult GetSize(std::int64_t* size) override { return SizeOfDescriptor(fFD, size); }

 private:
  ~COpenReadFile() { ::close(fFD); }
  int fFD;
  CReadStream fStream;
};

// Atomic because the switch can be set on one thread while another creates a file.
std::atomic<bool> gUnnamedTemporaryFiles{true};

// "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives ".", the current folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save to path writes: path itself, or, through any symbolic
// links, the file they point to, so that the link stays a link.
TResult FollowLinks(std::string path, std::string& file) {
  // Links are followed one at a time, and the limit of 40 ends a loop of links with an error.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    // A path that does not exist ends the search as well. This is the normal case for a new file,
    // and for a link to a file not yet there it yields the path to create.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      file = path;
      return kLumStoreSuccess;
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    if (n < 0) return ResultFromErrno(errno, true);
    // readlink writes no terminating zero and cuts a long target without telling, so a completely
    // filled buffer is treated as cut off.
    if (n == 0 || static_cast<std::size_t>(n) >= sizeof link) return kLumStoreCannotResolve;
    const std::string target(link, static_cast<std::size_t>(n));
    // A relative target counts from the folder of the link: /a/link pointing to ../b/x becomes
    // /a/../b/x.
    path = target[0] == '/' ? target : JoinPath(FolderOf(path), target);
  }
  return kLumStoreCannotResolve;
}

std::string HostName() {
  // The zeroed array and the size passed as one less keep the name terminated even if it is cut. A
  // slash is replaced below because the name becomes part of a file name.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "host";
  std::string host(name);
  for (char& c : host)
    if (c == '/') c = '_';
  return host;
}

constexpr std::string_view kTemporaryPrefix = ".lumstore-";

// ".lumstore-<process id>-<random>-<host>.tmp": the process and the machine
// that made it tell whether it is still being written.
std::string TemporaryName() {
  // One generator per thread needs no lock. A forked child inherits its state, but the process id
  // in the name still keeps the two apart.
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  static const char kHex[] = "0123456789abcdef";
  std::uint64_t bits = random();
  std::string suffix;
  // Twelve hexadecimal digits, taken from the low 48 bits. TemporaryNameProcess checks for exactly
  // this length, so the two must change together.
  for (int i = 0; i < 12; ++i, bits >>= 4) suffix += kHex[bits & 15];
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + suffix + "-" + HostName() +
         ".tmp";
}

// The process id in a temporary name made on this machine, or 0.
pid_t TemporaryNameProcess(std::string_view name, const std::string& host) {
  // With the host "studio", ".lumstore-4321-0123456789ab-studio.tmp" leaves "4321-0123456789ab" in
  // the middle, and 4321 is returned. The host is matched from the end, so it may contain dashes
  // itself.
  const std::string tail = "-" + host + ".tmp";
  // The length is tested first, so that prefix and tail cannot overlap and the subtraction below
  // cannot wrap around.
  if (name.size() <= kTemporaryPrefix.size() + tail.size() ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      name.substr(name.size() - tail.size()) != tail)
    return 0;
  const std::string_view middle =
      name.substr(kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - tail.size());
  const std::size_t dash = middle.find('-');
  // At most nine digits are accepted, so the largest value is 999999999 and fits a 32-bit process
  // id.
  if (dash == 0 || dash > 9 || dash == std::string_view::npos || middle.size() - dash - 1 != 12) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (middle[i] < '0' || middle[i] > '9') return 0;
    pid = pid * 10 + (middle[i] - '0');
  }
  return pid;
}

// Removes the temporary files that saves killed before their commit left
// in folder: only those made on this machine by a process that no longer
// runs, never one that another running instance is writing.
void RemoveStaleTemporaryFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  // Cleaning up is optional: if the folder cannot be listed, the save goes on without it.
  if (dir == nullptr) return;
  const std::string host = HostName();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = TemporaryNameProcess(entry->d_name, host);
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves that it
    // is gone; EPERM means that it runs under another user, and its file must stay. The id has to
    // be positive because 0 would address the caller's process group.
    if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// What a file system or kernel that cannot make unnamed files answers.
bool RefusesUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Declared ahead because the stream refers to its file, while the file contains the stream. The
// bodies of WriteAt and GetSize follow once CWriteFile is complete.
class CWriteFile;

class CWriteStream final : public IWriteStream {
 public:
  explicit CWriteStream(CWriteFile& file) : fFile(file) {}
  TResult WriteAt(std::int64_t offset, std::int64_t length, const void* source) override;
  TResult GetSize(std::int64_t* size) override;

 private:
  CWriteFile& fFile;
};

// Owns the descriptor and, when there is one, the temporary name. The target is not touched before
// Commit. An empty fTempPath means that the file has no name in any folder yet.
class CWriteFile final : public IWriteFile {
 public:
  CWriteFile(int fd, std::string tempPath, std::string targetPath)
      : fFD(fd),
        fTempPath(std::move(tempPath)),
        fTargetPath(std::move(targetPath)),
        fReader(fFD),
        fWriter(*this) {}
  void Release() override { delete this; }
  IReadStream* GetReadStream() override { return &fReader; }
  IWriteStream* GetWriteStream() override { return &fWriter; }

  TResult Commit() override {
    // Only a successful commit is final. After an error the flag stays false, and a further Commit
    // reuses a temporary name that was already linked.
    if (fCommitted) return kLumStoreIllegalCallSequence;
    // The data must be on the disk before the name points at it, or a
    // crash right after the rename could leave an empty file in place of
    // the old one.
    while (::fsync(fFD) != 0) {
      if (errno != EINTR) return ResultFromErrno(errno, true);
    }
    if (fTempPath.empty()) {
      const TResult r = Name();
      if (r != kLumStoreSuccess) return r;
    }
    // The rename replaces the target in one step, so another process opening that path finds
    // either the old file or the complete new one.
    if (::rename(fTempPath.c_str(), fTargetPath.c_str()) != 0) return ResultFromErrno(errno, true);
    // From here on the destructor leaves the temporary name alone and WriteAt refuses to write.
    fCommitted = true;
    SyncFolder();
    return kLumStoreSuccess;
  }

  int Descriptor() const { return fFD; }
  bool Committed() const { return fCommitted; }

 private:
  // Closing is enough to drop a file that never got a name; a named one must also be unlinked
  // unless the rename has used up its name.
  ~CWriteFile() {
    ::close(fFD);
    if (!fCommitted && !fTempPath.empty()) ::unlink(fTempPath.c_str());
  }

  // Links an unnamed file to a fresh temporary name beside the target, for
  // the rename; the destructor removes that name unless the rename took it.
  TResult Name() {
    // This entry acts as a link to the open file, and AT_SYMLINK_FOLLOW makes linkat link the file
    // itself and not the entry.
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fFD);
    for (int attempt = 0; attempt < 64; ++attempt) {
      const std::string temp = JoinPath(FolderOf(fTargetPath), TemporaryName());
      int linked = ::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW);
      // Without /proc, the descriptor itself (which needs more rights).
      if (linked != 0 && errno == ENOENT) linked = ::linkat(fFD, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH);
      if (linked == 0) {
        fTempPath = temp;
        return kLumStoreSuccess;
      }
      // A name already taken leads to another attempt with a new random part, up to 64 times; any
      // other error ends the call.
      if (errno != EEXIST) return ResultFromErrno(errno, true);
    }
    return kLumStoreCannotCreate;
  }

  // The rename has happened; a folder that cannot be synced (some file
  // systems refuse) does not undo it, so this is best effort.
  void SyncFolder() const {
    const std::string dir = FolderOf(fTargetPath);
    // The renamed entry belongs to the folder, so the folder's own descriptor has to be synced for
    // the new name to survive a crash.
    const int dirFD = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFD >= 0) {
      ::fsync(dirFD);
      ::close(dirFD);
    }
  }

  int fFD;
  std::string fTempPath;
  std::string fTargetPath;
  bool fCommitted = false;
  CReadStream fReader;
  CWriteStream fWriter;
};

// Blocks may be written in any order, since each write names its offset. A write past the end
// leaves a gap that reads as zeros.
TResult CWriteStream::WriteAt(std::int64_t offset, std::int64_t length, const void* source) {
  if (offset < 0 || length < 0 || (length > 0 && source == nullptr)) return kLumStoreInvalidArgument;
  // After the rename the descriptor refers to the target itself, so a late write would change the
  // saved file in place.
  if (fFile.Committed()) return kLumStoreIllegalCallSequence;
  const auto* in = static_cast<const unsigned char*>(source);
  while (length > 0) {
    const ssize_t n = ::pwrite(fFile.Descriptor(), in, static_cast<std::size_t>(length), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ResultFromErrno(errno, true);
    }
    // Without this exit, a write that makes no progress would repeat forever.
    if (n == 0) return kLumStoreWriteError;
    in += n;
    offset += n;
    length -= n;
  }
  return kLumStoreSuccess;
}

// Gives the size of the data written so far and not that of the file it will replace.
TResult CWriteStream::GetSize(std::int64_t* size) { return SizeOfDescriptor(fFile.Descriptor(), size); }

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config.
TResult ConfigurationHome(std::string& path) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    path = StripTrailingSlashes(xdg);
    return kLumStoreSuccess;
  }
  const char* home = std::getenv("HOME");
  std::string homePath;
  // HOME is used only if it is absolute; otherwise the home folder comes from the user's entry in
  // the password database.
  if (home != nullptr && home[0] == '/') {
    homePath = home;
  } else {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return kLumStoreNotFound;
    homePath = entry->pw_dir;
  }
  // "/home/u/" becomes "/home/u/.config".
  path = JoinPath(StripTrailingSlashes(homePath), ".config");
  return kLumStoreSuccess;
}

TResult EnsureDirectory(const std::string& path) {
  // Creating comes before checking, so if another process makes the folder first, this is just the
  // EEXIST case below. mkdir makes one level only, so the parent must exist. Mode 0700 keeps the
  // new folder to its owner.
  if (::mkdir(path.c_str(), 0700) == 0) return kLumStoreSuccess;
  if (errno != EEXIST) return ResultFromErrno(errno, true);
  EKind kind = EKind::kMissing;
  const TResult r = Classify(path, kind);
  if (r != kLumStoreSuccess) return r;
  // EEXIST is also the answer for a plain file of that name, which cannot serve as a folder. A
  // link to a folder is accepted because Classify follows links.
  return kind == EKind::kDirectory ? kLumStoreSuccess : kLumStoreCannotCreate;
}

// The casts are not checked, so specs passed in must be ones that this library made. Callers test
// for null before they use the result.
CDirSpec* AsDir(IDirSpec* dir) { return static_cast<CDirSpec*>(dir); }
CFileSpec* AsFile(IFileSpec* file) { return static_cast<CFileSpec*>(file); }

class CPathConverter final : public IPathConverter {
 public:
  IDirSpec* DirSpecFromPath(const char* path, TResult* result) override {
    return GuardedMake<IDirSpec>(result, [&](IDirSpec*& out) {
      // Only absolute paths are accepted, so a spec does not depend on the current folder.
      if (path == nullptr || path[0] != '/') return kLumStoreInvalidArgument;
      const std::string clean = StripTrailingSlashes(path);
      EKind kind = EKind::kMissing;
      const TResult r = Classify(clean, kind);
      if (r != kLumStoreSuccess) return r;
      if (kind != EKind::kDirectory) return kLumStoreNotFound;
      out = new CDirSpec(clean);
      return kLumStoreSuccess;
    });
  }
  TResult PathFromDirSpec(char* pathBuffer, IDirSpec* dir) override {
    if (dir == nullptr) return kLumStoreInvalidArgument;
    return Guarded([&] { return CopyPathOut(AsDir(dir)->Path(), pathBuffer); });
  }
  IFileSpec* FileSpecFromPath(const char* path, TResult* result) override {
    return GuardedMake<IFileSpec>(result, [&](IFileSpec*& out) {
      if (path == nullptr || path[0] != '/') return kLumStoreInvalidArgument;
      const std::string full = path;
      // The leading slash tested above guarantees a match. "/x" splits into "/" and "x", and
      // "/a/x" into "/a" and "x".
      const std::size_t slash = full.rfind('/');
      std::string dir = slash == 0 ? "/" : full.substr(0, slash);
      std::string name = full.substr(slash + 1);
      if (!IsValidComponent(name)) return kLumStoreNotFound;
      EKind kind = EKind::kMissing;
      const TResult r = Classify(full, kind);
      if (r != kLumStoreSuccess) return r;
      // The file must exist already; for a file still to be created, SplitPath gives the folder
      // and the name.
      if (kind != EKind::kOther) return kLumStoreNotFound;
      out = new CFileSpec(std::move(dir), std::move(name));
      return kLumStoreSuccess;
    });
  }
  TResult PathFromFileSpec(char* pathBuffer, IFileSpec* file) override {
    if (file == nullptr) return kLumStoreInvalidArgument;
    return Guarded([&] { return CopyPathOut(AsFile(file)->Path(), pathBuffer); });
  }
};

class CLumStore final : public ILumStore {
 public:
  void Release() override { delete this; }

  // Only the folder has to exist. The last component may name a file that is yet to be made, and
  // its text goes to nameBuffer for a later CreateFileForWriting.
  IDirSpec* SplitPath(const char* path, char16_t* nameBuffer, TResult* result) override {
    return GuardedMake<IDirSpec>(result, [&](IDirSpec*& out) {
      if (path == nullptr || nameBuffer == nullptr) return kLumStoreInvalidArgument;
      const std::string full = path;
      // A trailing slash leaves no file name to split off, so "/a/b/" is refused.
      if (full.empty() || full[0] != '/' || full.back() == '/') return kLumStoreNotFound;
      const std::size_t slash = full.rfind('/');
      const std::string dir = slash == 0 ? "/" : full.substr(0, slash);
      const std::string name = full.substr(slash + 1);
      if (!IsValidComponent(name)) return kLumStoreNotFound;
      EKind kind = EKind::kMissing;
      const TResult r = Classify(dir, kind);
      if (r != kLumStoreSuccess) return r;
      if (kind != EKind::kDirectory) return kLumStoreNotFound;
      const TResult copied = CopyTextOut(DiskNameToText(name), nameBuffer);
      if (copied != kLumStoreSuccess) return copied;
      out = new CDirSpec(dir);
      return kLumStoreSuccess;
    });
  }

  TResult GetPath(IFileSpec* file, char* pathBuffer) override {
    if (file == nullptr) return kLumStoreInvalidArgument;
    return Guarded([&] { return CopyPathOut(AsFile(file)->Path(), pathBuffer); });
  }

  // Decides by the name alone and never opens the file. The list holds extensions with their dots,
  // separated by semicolons.
  TResult IsFileOfType(const TFileTypeRecord* type, IFileSpec* file, int* flag) override {
    if (type == nullptr || file == nullptr || flag == nullptr) return kLumStoreInvalidArgument;
    return Guarded([&] {
      const std::u16string name = DiskNameToText(AsFile(file)->Name());
      // The extension keeps its dot and is empty for a name without one. An empty list, or an
      // empty entry in the list, therefore matches such a name.
      const std::u16string_view extension = std::u16string_view(name).substr(ExtensionStart(name));
      // The array may be filled to its end without a terminating zero, so its size bounds the
      // search.
      const std::size_t listLength = UnitLength(type->extensions, std::size(type->extensions));
      const std::u16string_view list(type->extensions, listLength);
      *flag = 0;
      std::size_t start = 0;
      for (;;) {
        // With the list ".wav;.aif" and the file "Loop.AIF", the first entry ends at 4 and does
        // not match. The search goes on from 5, finds no further semicolon, and the entry ".aif"
        // matches.
        const std::size_t end = list.find(u';', start);
        const std::u16string_view entry =
            list.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        if (EqualIgnoringASCIICase(entry, extension)) {
          *flag = 1;
          break;
        }
        if (end == std::u16string_view::npos) break;
        start = end + 1;
      }
      return kLumStoreSuccess;
    });
  }

  IOpenReadFile* OpenFileForReading(IFileSpec* file, TResult* result) override {
    return GuardedMake<IOpenReadFile>(result, [&](IOpenReadFile*& out) {
      if (file == nullptr) return kLumStoreInvalidArgument;
      const int fd = ::open(AsFile(file)->Path().c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return ResultFromErrno(errno);
      struct stat info {};
      // Opening a folder for reading succeeds, so the kind is checked on the descriptor
      // afterwards.
      if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // The result is taken before the close, which could change errno. If fstat failed, info is
        // still all zero and the errno branch is chosen.
        const TResult r = S_ISDIR(info.st_mode) ? kLumStoreNotFound : ResultFromErrno(errno);
        ::close(fd);
        return r;
      }
      // The descriptor has no owner until the object exists, so it must be closed here if the
      // allocation throws.
      try {
        out = new COpenReadFile(fd);
      } catch (...) {
        ::close(fd);
        throw;
      }
      return kLumStoreSuccess;
    });
  }

  IWriteFile* CreateFileForWriting(IDirSpec* dir, const char16_t* name, std::uint32_t /*creator*/,
                                   std::uint32_t /*fileType*/, TResult* result) override {
    return GuardedMake<IWriteFile>(result, [&](IWriteFile*& out) {
      if (dir == nullptr) return kLumStoreInvalidArgument;
      std::string bytes;
      TResult r = NameFromText(name, bytes);
      if (r != kLumStoreSuccess) return r;
      std::string target;
      // Links are resolved now and the result is kept, so the rename on commit replaces the file a
      // link points to and not the link.
      r = FollowLinks(JoinPath(AsDir(dir)->Path(), bytes), target);
      if (r != kLumStoreSuccess) return r;
      const std::string folder = FolderOf(target);
      struct stat existing {};
      // Kept for two uses: a folder cannot be replaced by a file, and the old file's mode is
      // copied to the new one below.
      const bool replaces = ::stat(target.c_str(), &existing) == 0;
      if (replaces && S_ISDIR(existing.st_mode)) return kLumStoreCannotCreate;
      RemoveStaleTemporaryFiles(folder);

      // The temporary file lives beside the target so that the rename
      // on commit stays within one file system. Unnamed, it vanishes with
      // a save that is killed before its commit; it gets a name only then.
      int fd = -1;
      if (gUnnamedTemporaryFiles) {
        // O_TMPFILE takes the folder and not a file name. Read access is needed as well because
        // the read stream uses the same descriptor.
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0 && !RefusesUnnamedFiles(errno)) return ResultFromErrno(errno, true);
      }
      std::string temp;
      // The loop is skipped when the unnamed file was opened, and temp then stays empty, which
      // tells CWriteFile that Commit must link a name first. O_EXCL makes a name that is already
      // taken fail instead of opening someone else's file.
      for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        temp = JoinPath(folder, TemporaryName());
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return ResultFromErrno(errno, true);
      }
      if (fd < 0) return kLumStoreCannotCreate;
      // A replaced file keeps its permissions; a new one gets the umask's.
      if (replaces) ::fchmod(fd, existing.st_mode & 07777);
      try {
        out = new CWriteFile(fd, temp, target);
      } catch (...) {
        ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
        throw;
      }
      return kLumStoreSuccess;
    });
  }

  TResult RemoveExtension(char16_t* nameBuffer) override {
    if (nameBuffer == nullptr) return kLumStoreInvalidArgument;
    const std::size_t length = UnitLength(nameBuffer, kNameBufferUnits);
    if (length >= kNameBufferUnits) return kLumStoreInvalidArgument;
    // Works in place: "a.tar.gz" becomes "a.tar". Without an extension the zero falls on the
    // existing terminator.
    nameBuffer[ExtensionStart(std::u16string_view(nameBuffer, length))] = 0;
    return kLumStoreSuccess;
  }

  TResult SplitFileName(const char16_t* name, char16_t* baseBuffer, char16_t* extensionBuffer) override {
    if (name == nullptr || baseBuffer == nullptr || extensionBuffer == nullptr)
      return kLumStoreInvalidArgument;
    const std::size_t length = UnitLength(name, kNameBufferUnits);
    if (length >= kNameBufferUnits) return kLumStoreInvalidArgument;
    const std::u16string_view text(name, length);
    const std::size_t dot = ExtensionStart(text);
    // Both parts are copied before anything is written, so one of the buffers may be the name
    // itself. Base and extension joined give the name again, since the dot stays with the
    // extension.
    const std::u16string base(text.substr(0, dot));
    const std::u16string extension(text.substr(dot));
    const TResult r = CopyTextOut(base, baseBuffer);
    return r != kLumStoreSuccess ? r : CopyTextOut(extension, extensionBuffer);
  }

  TResult FileExists(IDirSpec* dir, const char16_t* name, int* flag) override {
    // A folder of that name yields 0, and so does a name that does not exist; neither is an error.
    return Exists(dir, name, flag, EKind::kOther);
  }

  TResult DirectoryExists(IDirSpec* dir, const char16_t* name, int* flag) override {
    return Exists(dir, name, flag, EKind::kDirectory);
  }

  IFileSpec* GetFileSpec(IDirSpec* dir, const char16_t* name, TResult* result) override {
    return GuardedMake<IFileSpec>(result, [&](IFileSpec*& out) {
      std::string bytes;
      EKind kind = EKind::kMissing;
      const TResult r = Lookup(dir, name, bytes, kind);
      if (r != kLumStoreSuccess) return r;
      if (kind != EKind::kOther) return kLumStoreNotFound;
      // The path is kept as it was asked for. A link stays a link in the spec and is followed
      // again at each use.
      out = new CFileSpec(AsDir(dir)->Path(), bytes);
      return kLumStoreSuccess;
    });
  }

  IDirSpec* GetSubDirSpec(IDirSpec* dir, const char16_t* name, TResult* result) override {
    return GuardedMake<IDirSpec>(result, [&](IDirSpec*& out) {
      std::string bytes;
      EKind kind = EKind::kMissing;
      const TResult r = Lookup(dir, name, bytes, kind);
      if (r != kLumStoreSuccess) return r;
      if (kind != EKind::kDirectory) return kLumStoreNotFound;
      out = new CDirSpec(JoinPath(AsDir(dir)->Path(), bytes));
      return kLumStoreSuccess;
    });
  }

  TResult GetFileSize(IFileSpec* file, std::int64_t* size) override {
    if (file == nullptr || size == nullptr) return kLumStoreInvalidArgument;
    return Guarded([&] {
      struct stat info {};
      // Looks the file up by its path each time, so after a commit to that path it gives the new
      // file's size.
      if (::stat(AsFile(file)->Path().c_str(), &info) != 0) return ResultFromErrno(errno);
      *size = info.st_size;
      return kLumStoreSuccess;
    });
  }

  IDirSpec* GetParentDirectory(IFileSpec* file, TResult* result) override {
    return GuardedMake<IDirSpec>(result, [&](IDirSpec*& out) {
      if (file == nullptr) return kLumStoreInvalidArgument;
      // Uses the stored folder and does not check that it still exists.
      out = new CDirSpec(AsFile(file)->Dir());
      return kLumStoreSuccess;
    });
  }

  IDirSpec* GetFolder(const char16_t* folderName, const char16_t* subFolderName, TResult* result) override {
    return GuardedMake<IDirSpec>(result, [&](IDirSpec*& out) {
      std::string folder;
      TResult r = NameFromText(folderName, folder);
      if (r != kLumStoreSuccess) return r;
      std::string sub;
      // A null or empty subfolder name means that the folder itself is wanted.
      const bool hasSub = subFolderName != nullptr && subFolderName[0] != 0;
      // Both names are checked before the first folder is made, so a bad name leaves nothing
      // behind on disk.
      if (hasSub && (r = NameFromText(subFolderName, sub)) != kLumStoreSuccess) return r;
      std::string path;
      if ((r = ConfigurationHome(path)) != kLumStoreSuccess) return r;
      // The levels are made from the outside in because EnsureDirectory makes only one. With the
      // configuration folder /cfg and the names "Lum" and "Presets", it makes /cfg, /cfg/Lum and
      // /cfg/Lum/Presets. An error on the way leaves the folders already made.
      if ((r = EnsureDirectory(path)) != kLumStoreSuccess) return r;
      path = JoinPath(path, folder);
      if ((r = EnsureDirectory(path)) != kLumStoreSuccess) return r;
      if (hasSub) {
        path = JoinPath(path, sub);
        if ((r = EnsureDirectory(path)) != kLumStoreSuccess) return r;
      }
      out = new CDirSpec(path);
      return kLumStoreSuccess;
    });
  }

  // The converter is part of the store, so it stays valid until the store is released.
  IPathConverter* GetPathConverter() override { return &fConverter; }

 private:
  ~CLumStore() = default;

  // A name that does not exist is a success with kMissing here; each caller decides whether that
  // is an error.
  TResult Lookup(IDirSpec* dir, const char16_t* name, std::string& bytes, EKind& kind) {
    if (dir == nullptr) return kLumStoreInvalidArgument;
    const TResult r = NameFromText(name, bytes);
    if (r != kLumStoreSuccess) return r;
    return Classify(JoinPath(AsDir(dir)->Path(), bytes), kind);
  }

  // The flag is written only on success, so on an error the caller's value stays as it was.
  TResult Exists(IDirSpec* dir, const char16_t* name, int* flag, EKind wanted) {
    if (flag == nullptr) return kLumStoreInvalidArgument;
    return Guarded([&] {
      std::string bytes;
      EKind kind = EKind::kMissing;
      const TResult r = Lookup(dir, name, bytes, kind);
      if (r != kLumStoreSuccess) return r;
      *flag = kind == wanted ? 1 : 0;
      return kLumStoreSuccess;
    });
  }

  CPathConverter fConverter;
};

}  // namespace

// Takes effect for files created afterwards; a file already open for writing keeps the kind it was
// made with.
void SetUnnamedTemporaryFilesAllowed(bool allowed) { gUnnamedTemporaryFiles = allowed; }

}  // namespace NSLumStore

NSLumStore::ILumStore* LumStore_Create(const char* interfaceName, NSLumStore::TResult* result) {
  using namespace NSLumStore;
  if (interfaceName == nullptr || std::strcmp(interfaceName, "ILumStore") != 0) {
    if (result != nullptr) *result = kLumStoreUnsupported;
    return nullptr;
  }
  // This runs outside Guarded, so the allocation must report a failure as null instead of
  // throwing. The caller frees the root with Release.
  ILumStore* root = new (std::nothrow) CLumStore();
  if (result != nullptr) *result = root != nullptr ? kLumStoreSuccess : kLumStoreOutOfMemory;
  return root;
}
