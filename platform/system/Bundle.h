// The application bundle: the folder of the application's resources (texts,
// dialog descriptions, images) and its information keys (name, executable,
// version, build number). The foundation's code module and resource loading
// read it; nothing else should.
//
// The resources are found relative to the running executable, so an
// installed program (<prefix>/bin/x with <prefix>/share/snipora/resources)
// and one run from a build tree (whose source tree holds resources/) both
// find theirs. The version and build number are those the program was built
// with.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace NSLumSystem {

// An information value is a text or a number.
using TBundleValue = std::variant<std::string, std::int64_t>;
using TBundleInfo = std::map<std::string, TBundleValue>;

inline constexpr const char* kBundleNameKey = "CFBundleName";
inline constexpr const char* kBundleExecutableKey = "CFBundleExecutable";
inline constexpr const char* kBundleVersionKey = "CFBundleVersion";
inline constexpr const char* kBundleBuildNumberKey = "QuenlarkBuildNumber";

class CBundle {
 public:
  // The bundle whose folder is the given absolute path; none when that is
  // not a folder.
  static std::shared_ptr<CBundle> Create(const std::string& folderPath);
  // The running application's bundle; none when its resources cannot be
  // found.
  static std::shared_ptr<CBundle> GetMainBundle();

  explicit CBundle(std::string folderPath);
  CBundle(const CBundle&) = delete;
  CBundle& operator=(const CBundle&) = delete;

  const std::string& GetFolderPath() const { return fFolderPath; }

  // The information keys: the name, the executable's file name, the
  // version and the build number.
  TBundleInfo GetInfoDictionary() const;
  // The value of an information key, none when the bundle has no such key.
  std::optional<TBundleValue> GetInfoValue(const std::string& key) const;

  // The absolute path of the resource file "<name>.<type>" (just "<name>"
  // for an empty type) in the bundle's folder, or a PNG picture the build
  // rendered; none when there is no such file or folder. Names that would leave the bundle find nothing.
  std::optional<std::string> CopyResourcePath(const std::string& name, const std::string& type) const;

 private:
  std::string fFolderPath;
};

// The running executable's absolute path; empty when it cannot be read.
std::string GetExecutablePath();

// The folder of the application's resources as found from the executable
// (see above); empty when none is found.
std::string FindResourcesFolder();

}  // namespace NSLumSystem
