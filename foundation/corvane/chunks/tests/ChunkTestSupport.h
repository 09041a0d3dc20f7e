// Byte helpers of the chunk-layer tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/corvane/Media.h"

namespace NSChunkTest {

using Bytes = std::vector<uint8_t>;

std::vector<uint8_t> MediaBytes(NSCorvane::COwnedMemoryMedia& media);
NSCorvane::COwnedMemoryMedia MediaFrom(const std::vector<uint8_t>& bytes);

// Runs a command (a fixed program and our own temporary paths); returns its
// exit status and what it printed on standard output and standard error.
int RunCommand(const std::string& command, std::string& output);

// A fresh folder under the system's temporary folder.
std::string MakeTemporaryFolder();

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

}  // namespace NSChunkTest
