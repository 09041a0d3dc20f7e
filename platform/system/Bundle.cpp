#include "platform/system/Bundle.h"

#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>

#include <vector>

#ifndef SNIPORA_VERSION_STRING
#define SNIPORA_VERSION_STRING "0.0.0"
#endif
#ifndef SNIPORA_BUILD_NUMBER
#define SNIPORA_BUILD_NUMBER "0"
#endif

namespace NSLumSystem {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// A resources folder is recognised by its texts, so that an unrelated
// folder named "resources" is not taken for ours.
bool IsResourcesFolder(const std::string& path) { return IsFolder(path) && IsFolder(path + "/texts"); }

// The source tree this file was compiled from; a program run from a build
// tree finds the resources there.
std::string SourceTreeResources() {
  const std::string self = __FILE__;
  if (self.empty() || self[0] != '/') return {};
  return ParentOf(ParentOf(ParentOf(self))) + "/resources";
}

}  // namespace

CBundle::CBundle(std::string folderPath) : fFolderPath(std::move(folderPath)) {}

std::shared_ptr<CBundle> CBundle::Create(const std::string& folderPath) {
  if (folderPath.empty() || folderPath[0] != '/' || !IsFolder(folderPath)) return nullptr;
  return std::make_shared<CBundle>(Canonical(folderPath));
}

std::shared_ptr<CBundle> CBundle::GetMainBundle() {
  const std::string folder = FindResourcesFolder();
  return folder.empty() ? nullptr : Create(folder);
}

TBundleInfo CBundle::GetInfoDictionary() const {
  // The information belongs to the program, not to the folder of files.
  TBundleInfo info;
  info[kBundleNameKey] = std::string("Snipora");
  const std::string exe = GetExecutablePath();
  if (!exe.empty()) info[kBundleExecutableKey] = exe.substr(exe.rfind('/') + 1);
  info[kBundleVersionKey] = std::string(SNIPORA_VERSION_STRING);
  info[kBundleBuildNumberKey] = std::string(SNIPORA_BUILD_NUMBER);
  return info;
}

std::optional<TBundleValue> CBundle::GetInfoValue(const std::string& key) const {
  const TBundleInfo info = GetInfoDictionary();
  const auto found = info.find(key);
  if (found == info.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> CBundle::CopyResourcePath(const std::string& name, const std::string& type) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || type.find('/') != std::string::npos ||
      type.find('\0') != std::string::npos)
    return std::nullopt;
  const std::string file = type.empty() ? name : name + "." + type;
  const std::string path = fFolderPath + "/" + file;
  if (Exists(path)) return path;
#ifdef SNIPORA_RENDERED_PICTURES
  // The pictures are drawn as SVG sources and rendered by the build into a
  // folder of their own, which stands beside the bundle's.
  if (type == "png") {
    const std::string rendered = std::string(SNIPORA_RENDERED_PICTURES) + "/" + file;
    if (Exists(rendered)) return rendered;
  }
#endif
  return std::nullopt;
}

std::string GetExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string FindResourcesFolder() {
  const std::string exe = GetExecutablePath();
  struct TCandidate {
    std::string path;
    bool needsTexts;
  };
  std::vector<TCandidate> candidates;
  if (!exe.empty()) {
    const std::string exeDir = ParentOf(exe);
    candidates.push_back({ParentOf(exeDir) + "/share/snipora/resources", false});  // installed
    // A plain "resources" beside the executable must hold our texts to count.
    candidates.push_back({exeDir + "/resources", true});
  }
  candidates.push_back({SourceTreeResources(), false});  // run from a build tree
  for (const TCandidate& candidate : candidates) {
    if (candidate.path.empty() || candidate.path[0] != '/') continue;
    if (candidate.needsTexts ? IsResourcesFolder(candidate.path) : IsFolder(candidate.path))
      return Canonical(candidate.path);
  }
  return {};
}

}  // namespace NSLumSystem
