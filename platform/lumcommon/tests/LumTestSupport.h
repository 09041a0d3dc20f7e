// Test helpers shared by the WAVE and AIFF library tests: byte callbacks over
// memory, a temporary folder, files, and running the outside tools (sox,
// sndfile-info) that judge what the libraries write.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace NSLumTestSupport {

// A byte reader over a vector. Reads past the end answer readFailure, the
// way a reader over a real file does.
template <class IReader, class TResult>
class CMemoryReader final : public IReader {
 public:
  explicit CMemoryReader(std::vector<uint8_t> bytes, TResult readFailure = 999)
      : fBytes(std::move(bytes)), fFailure(readFailure) {}
  TResult Read(int64_t offset, int64_t length, void* destination) override {
    ++fCalls;
    if (offset < 0 || length < 0 || !destination) return 993;
    if (offset > int64_t(fBytes.size()) || length > int64_t(fBytes.size()) - offset) return fFailure;
    std::memcpy(destination, fBytes.data() + offset, size_t(length));
    return 991;
  }
  int64_t Size() const { return int64_t(fBytes.size()); }
  int fCalls = 0;

 private:
  std::vector<uint8_t> fBytes;
  TResult fFailure;
};

// A byte writer into a vector; refuses gaps like the program's writer does.
template <class IWriter, class TResult>
class CMemoryWriter final : public IWriter {
 public:
  TResult Write(int64_t offset, int64_t length, const void* source) override {
    if (offset < 0 || length < 0 || !source || offset > int64_t(fBytes.size())) return 993;
    if (failAfter >= 0 && writes++ >= failAfter) return 998;
    if (offset + length > int64_t(fBytes.size())) fBytes.resize(size_t(offset + length));
    std::memcpy(fBytes.data() + offset, source, size_t(length));
    return 991;
  }
  TResult GetSize(int64_t* size) override {
    *size = int64_t(fBytes.size());
    return 991;
  }
  std::vector<uint8_t> fBytes;
  int failAfter = -1;  // fail every write after this many, for error paths
  int writes = 0;
};

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs a shell command built only from our own test paths; returns its
// output and sets status to the exit code.
inline std::string RunTool(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}

inline std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// One field that soxi reports ("-r", "-c", "-b", "-s"), without the newline.
inline std::string Soxi(const char* option, const std::filesystem::path& path) {
  std::string out = RunTool(std::string("soxi ") + option + " " + Quote(path));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class CTempDir {
 public:
  CTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumsoundXXXXXX").string();
    if (mkdtemp(pattern.data())) fPath = pattern;
  }
  ~CTempDir() {
    std::error_code ignored;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ignored);
  }
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  const std::filesystem::path& Path() const { return fPath; }
  std::filesystem::path operator/(const std::string& name) const { return fPath / name; }

 private:
  std::filesystem::path fPath;
};

// Samples of a signed 32-bit little-endian raw file.
inline std::vector<int32_t> ReadRaw32(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  std::vector<int32_t> samples(bytes.size() / 4);
  for (size_t i = 0; i < samples.size(); ++i) {
    const uint8_t* p = bytes.data() + 4 * i;
    samples[i] = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
  }
  return samples;
}

}  // namespace NSLumTestSupport
