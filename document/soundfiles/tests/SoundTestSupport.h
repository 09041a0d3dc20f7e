// Helpers of the sound-file tests: a temporary folder, running sox and the
// other outside tools on our own paths, and decoding a file with sox.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/vorlith/Vorlith.h"

namespace NSSoundTest {

// Runs a command (a fixed program and our own temporary paths); its exit
// status, with what it printed on both outputs in output.
inline int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  std::size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string RunTool(const std::string& command) {
  std::string output;
  if (RunCommand(command, output) != 0) throw std::runtime_error(command + " failed: " + output);
  return output;
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

class CTempFolder {
 public:
  CTempFolder() {
    char pattern[] = "/tmp/snipora-sound-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    fPath = pattern;
  }
  ~CTempFolder() { std::system(("rm -rf " + Quote(fPath)).c_str()); }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::string& Path() const { return fPath; }
  std::string operator/(const std::string& name) const { return fPath + "/" + name; }

 private:
  std::string fPath;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The file's samples as sox decodes them, interleaved, in 24-bit units (a
// float file's values may fall between two units). typeOption forces a type ("-t wav") for names
// without a known extension.
inline std::vector<double> DecodeWithSox(const std::string& path, const std::string& typeOption = "") {
  const std::string raw = path + ".decoded.f32";
  RunTool("sox " + typeOption + " " + Quote(path) + " -t raw -e floating-point -b 32 -L " + Quote(raw));
  const std::vector<std::uint8_t> bytes = ReadFileBytes(raw);
  std::remove(raw.c_str());
  std::vector<double> values(bytes.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    float value;
    std::memcpy(&value, bytes.data() + 4 * i, 4);
    values[i] = static_cast<double>(value) * 8388608.0;
  }
  return values;
}

// The message of what the call raised, or "(nothing raised)".
template <class TCall>
std::string RaisedMessage(TCall&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

}  // namespace NSSoundTest
