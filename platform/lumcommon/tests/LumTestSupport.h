// Test helpers shared by the WAVE and AIFF library tests: byte callbacks over
// memory, writing and reading whole files through a library, a temporary
// folder, files, and running the outside tools (sox, sndfile-info) that judge
// what the libraries write.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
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

// The 28-byte tempo-map blob of 120 BPM.
inline const std::vector<uint8_t> kTempoBlob120 = {
    'T', 'E', 'M', 'P', 'O', 'M', 'A', 'P', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0xD4, 0xC0};

// The helpers below take a traits type TLib of the library under test:
// TRoot, TResult, TFormatRecord, TChunkLocator, TTempoChunk, IByteReader,
// IByteWriter, ISoundReader, ISoundWriter; Create(result) for the root
// object; Tempo(data, size) for a tempo chunk record; kSuccess, kLoopNone,
// kMaxReadFrames, kMaxWriteFrames.

// The library's root object for the length of a test step.
template <class TLib>
struct CLibrary {
  CLibrary() {
    typename TLib::TResult r = 0;
    root = TLib::Create(&r);
    EXPECT_EQ(r, TLib::kSuccess);
  }
  ~CLibrary() {
    root->SetOption(0);
    root->Release();
  }
  CLibrary(const CLibrary&) = delete;
  CLibrary& operator=(const CLibrary&) = delete;
  typename TLib::TRoot* root = nullptr;
};

// A format record without loop or instrument data.
template <class TLib>
typename TLib::TFormatRecord PlainFormat(int32_t channels, int32_t bits, int32_t rate) {
  typename TLib::TFormatRecord f{};
  f.channels = channels;
  f.bitsPerSample = bits;
  f.sampleRate = rate;
  f.loopKind = TLib::kLoopNone;
  f.rootKey = 60;
  f.highKey = 127;
  return f;
}

// A test signal in 24-bit units; with quantize16 every value is a multiple of
// 256, so 16-bit files carry it exactly. It reaches both full-scale ends.
inline std::vector<float> Signal(int32_t frames, int32_t channels, bool quantize16) {
  std::vector<float> s(size_t(frames) * size_t(channels));
  for (int32_t i = 0; i < frames; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      double v = std::sin(0.013 * i * (c + 1) + c) * 8388608.0;
      if (i == 3) v = c ? 8388607.0 : -8388608.0;
      v = std::clamp(std::floor(v), -8388608.0, 8388607.0);
      if (quantize16) v = std::floor(v / 256.0) * 256.0;
      s[size_t(i) * size_t(channels) + size_t(c)] = float(v);
    }
  }
  return s;
}

// A whole file written in the largest blocks the writer takes.
template <class TLib>
std::vector<uint8_t> WriteWith(const typename TLib::TFormatRecord& f, const std::vector<float>& samples,
                               const uint8_t* tempo, int64_t tempoSize) {
  CLibrary<TLib> lib;
  CMemoryWriter<typename TLib::IByteWriter, typename TLib::TResult> bytes;
  typename TLib::TTempoChunk chunk = TLib::Tempo(const_cast<uint8_t*>(tempo), tempoSize);
  typename TLib::TResult r = 0;
  typename TLib::ISoundWriter* writer = lib.root->OpenWriter(&bytes, &f, &chunk, &r);
  EXPECT_EQ(r, TLib::kSuccess);
  if (!writer) return {};
  const int64_t frames = int64_t(samples.size()) / f.channels;
  for (int64_t at = 0; at < frames; at += TLib::kMaxWriteFrames) {
    const int32_t n = int32_t(std::min<int64_t>(TLib::kMaxWriteFrames, frames - at));
    EXPECT_EQ(writer->WriteFrames(n, samples.data() + at * f.channels), TLib::kSuccess);
  }
  EXPECT_EQ(writer->Finish(), TLib::kSuccess);
  writer->Release();
  return bytes.fBytes;
}

template <class TLib>
struct TOpenedFile {
  typename TLib::TResult result = 0;
  typename TLib::TFormatRecord format{};
  typename TLib::TChunkLocator tempo{};
  std::vector<float> samples;
};

// What the reader makes of a file: its result (the first failing one) and,
// when it opens, the record, the tempo chunk and every frame.
template <class TLib>
TOpenedFile<TLib> ReadWith(const std::vector<uint8_t>& file) {
  CLibrary<TLib> lib;
  CMemoryReader<typename TLib::IByteReader, typename TLib::TResult> bytes(file);
  TOpenedFile<TLib> o;
  o.result = 12345;
  typename TLib::ISoundReader* reader =
      lib.root->OpenReader(&bytes, bytes.Size(), &o.format, &o.tempo, &o.result);
  EXPECT_EQ(reader == nullptr, o.result != TLib::kSuccess);
  if (!reader) return o;
  const int32_t ch = o.format.channels;
  o.samples.resize(size_t(o.format.frameCount) * size_t(ch));
  for (int64_t at = 0; at < o.format.frameCount; at += TLib::kMaxReadFrames) {
    const int32_t n = int32_t(std::min<int64_t>(TLib::kMaxReadFrames, o.format.frameCount - at));
    const typename TLib::TResult r = reader->ReadFrames(at, o.samples.data() + at * ch, n);
    if (r != TLib::kSuccess) {
      o.result = r;
      break;
    }
  }
  reader->Release();
  return o;
}

// The rest of the line after label in a tool's output, or "".
inline std::string Field(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return "";
  const size_t begin = at + label.size();
  return text.substr(begin, text.find('\n', begin) - begin);
}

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
    samples[i] =
        int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
  }
  return samples;
}

// --- the outside tools' view ---------------------------------------------------

// sox on a file we wrote: soxi's rate, channels, bits and frames, and sox's
// decoding of the very samples (24-bit units) we wrote.
inline void ExpectSoxReads(const std::filesystem::path& path, int32_t rate, int32_t channels, int32_t bits,
                           const std::vector<float>& samples) {
  EXPECT_EQ(Soxi("-r", path), std::to_string(rate));
  EXPECT_EQ(Soxi("-c", path), std::to_string(channels));
  EXPECT_EQ(Soxi("-b", path), std::to_string(bits));
  EXPECT_EQ(Soxi("-s", path), std::to_string(samples.size() / size_t(channels)));
  const std::filesystem::path raw = path.string() + ".raw";
  int status = 0;
  const std::string out = RunTool("sox " + Quote(path) + " -t raw -e signed -b 32 -L " + Quote(raw), &status);
  ASSERT_EQ(status, 0) << out;
  const std::vector<int32_t> decoded = ReadRaw32(raw);
  ASSERT_EQ(decoded.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(decoded[i], int32_t(samples[i]) * 256) << i;
}

// sndfile-info on a file we wrote: the 28-byte tempo chunk listed, the
// frames, the root key and one loop from loopStart to loopEnd (exclusive).
// Gives the chunk dump and the instrument summary for further checks.
struct TSndfileView {
  std::string info;
  std::string instrument;
};

inline TSndfileView ExpectSndfileReads(const std::filesystem::path& path, int64_t frames, int32_t rootKey,
                                       int32_t loopStart, int32_t loopEnd) {
  TSndfileView view;
  int status = 0;
  view.info = RunTool("sndfile-info " + Quote(path), &status);
  EXPECT_EQ(status, 0) << view.info;
  EXPECT_NE(view.info.find("QNTp : 28"), std::string::npos) << view.info;
  EXPECT_EQ(Field(view.info, "Frames      : "), std::to_string(frames));
  view.instrument = RunTool("sndfile-info --instrument " + Quote(path), &status);
  EXPECT_EQ(status, 0) << view.instrument;
  EXPECT_EQ(Field(view.instrument, "Base note   : "), std::to_string(rootKey)) << view.instrument;
  EXPECT_EQ(Field(view.instrument, "Loop points : "), "1") << view.instrument;
  std::smatch m;
  const std::string loop = Field(view.instrument, "Mode : ");
  if (std::regex_search(loop, m, std::regex(R"(Start :\s+(\d+)\s+End :\s+(\d+))"))) {
    EXPECT_EQ(std::stoi(m[1]), loopStart);
    EXPECT_EQ(std::stoi(m[2]), loopEnd);
  } else {
    ADD_FAILURE() << "no loop in: " << view.instrument;
  }
  return view;
}

// Our reader on a file that sox makes (sox output options, file extension)
// from a 0.2-second 44.1 kHz 24-bit source, so that a float file holds values
// 24 bits carry exactly: the shape, and sample for sample what sox itself
// decodes.
template <class TLib>
void ExpectReadsLikeSox(const char* channels, const char* options, const char* extension, int32_t bits) {
  CTempDir dir;
  const auto source = dir / "source.wav";
  const auto file = dir / (std::string("sox.") + extension);
  const auto raw = dir / "sox.raw";
  int status = 0;
  std::string out = RunTool(std::string("sox -D -n -r 44100 -c ") + channels + " -b 24 " + Quote(source) +
                                " synth 0.2 sine 440 sine 1234 sine 97 gain -0.5",
                            &status);
  ASSERT_EQ(status, 0) << out;
  out = RunTool("sox -D " + Quote(source) + " " + options + " " + Quote(file), &status);
  ASSERT_EQ(status, 0) << out;
  out = RunTool("sox " + Quote(file) + " -t raw -e signed -b 32 -L " + Quote(raw), &status);
  ASSERT_EQ(status, 0) << out;

  const TOpenedFile<TLib> o = ReadWith<TLib>(ReadFile(file));
  ASSERT_EQ(o.result, TLib::kSuccess);
  EXPECT_EQ(o.format.bitsPerSample, bits);
  EXPECT_EQ(o.format.channels, std::stoi(channels));
  EXPECT_EQ(o.format.sampleRate, 44100);
  EXPECT_EQ(o.format.frameCount, 8820);
  const std::vector<int32_t> expected = ReadRaw32(raw);
  ASSERT_EQ(expected.size(), o.samples.size());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(int32_t(o.samples[i]) * 256, expected[i]) << i;
}

}  // namespace NSLumTestSupport
