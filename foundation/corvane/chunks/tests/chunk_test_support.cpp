/*
 * Carries test bytes between vectors, memory media and disk files, and runs shell commands for
 * checks by an outside program. A caller makes a folder, writes its input there, runs a command on
 * it and removes everything itself. Folder and write failures throw.
 */
#include "foundation/corvane/chunks/tests/ChunkTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/wait.h>

namespace NSChunkTest {

std::vector<uint8_t> MediaBytes(NSCorvane::COwnedMemoryMedia& media) {
  const uint8_t* data = media.GetData();
  return std::vector<uint8_t>(data, data + media.GetSize());
}

NSCorvane::COwnedMemoryMedia MediaFrom(const std::vector<uint8_t>& bytes) {
  return NSCorvane::COwnedMemoryMedia(int64_t(bytes.size()), bytes.data());
}

int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  // A read pipe carries standard output alone, so the redirect joins standard error to it.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MakeTemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X's in place.
  std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/snipora-chunks-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return pattern;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace NSChunkTest
