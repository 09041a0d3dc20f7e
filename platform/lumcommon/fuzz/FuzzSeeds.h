// Seeds of the fuzz targets: files made by our own writers. CI starts each
// target on an empty corpus folder, so the target writes its seeds into every
// empty corpus folder it is given before the run begins; a campaign's kept
// corpus already holds them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace NSFuzzSeeds {

using TSeed = std::vector<std::uint8_t>;

inline void WriteSeedsIntoEmptyCorpora(int argc, char** argv, const std::vector<TSeed>& seeds) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.empty() || arg[0] == '-') continue;
    std::error_code error;
    const std::filesystem::path folder(arg);
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) continue;
    for (std::size_t s = 0; s < seeds.size(); ++s) {
      std::ofstream out(folder / ("seed" + std::to_string(s)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seeds[s].data()),
                static_cast<std::streamsize>(seeds[s].size()));
    }
  }
}

}  // namespace NSFuzzSeeds
