// The libsndfile side of the whole-process reading benchmark: reads a WAVE or
// AIFF file whole into memory, as 16-bit values for a 16-bit file and as
// 32-bit ones otherwise, the way the program keeps a sample.
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
  if (file == nullptr) return 1;
  const size_t values = size_t(info.frames) * size_t(info.channels);
  sf_count_t read = 0;
  if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
    std::vector<short> samples(values);
    read = sf_readf_short(file, samples.data(), info.frames);
  } else {
    std::vector<int> samples(values);
    read = sf_readf_int(file, samples.data(), info.frames);
  }
  sf_close(file);
  return read == info.frames ? 0 : 1;
}
