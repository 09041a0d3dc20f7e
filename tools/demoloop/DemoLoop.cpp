// Writes the demo loop that `tools/setup.sh --run` opens: two bars of a
// synthesized drum pattern (kick, snare, hats) at 120 BPM, stereo 44.1 kHz,
// 16-bit WAVE. Everything is computed here, so a fresh machine needs no
// sample files to try the program.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 2;
constexpr double kTempoBpm = 120.0;
// 44100 * 60 / 120 gives 22050 frames per beat, so the eight beats make 176400 frames, exactly
// four seconds.
constexpr int kFramesPerBeat = static_cast<int>(kRate * 60.0 / kTempoBpm);
constexpr int kFrames = kFramesPerBeat * kBeatsPerBar * kBars;
constexpr double kPi = 3.14159265358979323846;

// A fixed-seed generator, so every build writes the same bytes.
struct TNoise {
  std::uint32_t state = 0x2545F491u;
  // Unsigned arithmetic wraps, so the state may overflow freely. The upper 24 bits are scaled to
  // the range from -1 up to but not including 1.
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

struct TStereo {
  std::vector<double> left = std::vector<double>(kFrames);
  std::vector<double> right = std::vector<double>(kFrames);
  void Add(int frame, double value, double pan) {
    // Hits may run past the end of the loop; the excess is dropped here, not wrapped to the start.
    if (frame < 0 || frame >= kFrames) return;
    left[frame] += value * (1.0 - pan);
    right[frame] += value * (1.0 + pan);
  }
};

// The last few milliseconds of a hit fade out, so no hit ends in a click.
double Tail(int i, int length) { return std::min(1.0, static_cast<double>(length - i) / (kRate / 200)); }

void Kick(TStereo& out, int start) {
  double phase = 0.0;
  const int length = kRate / 3;
  for (int i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double frequency = 50.0 + 110.0 * std::exp(-t * 35.0);
    // The pitch falls from 160 Hz towards 50 Hz, so the phase is summed frame by frame; computing
    // it from the current frequency and the time alone would distort the sweep.
    phase += 2.0 * kPi * frequency / kRate;
    out.Add(start + i, 0.9 * std::sin(phase) * std::exp(-t * 9.0) * Tail(i, length), 0.0);
  }
}

void Snare(TStereo& out, int start, TNoise& noise) {
  const int length = kRate / 4;
  for (int i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tone = std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t * 30.0);
    const double rattle = noise.Next() * std::exp(-t * 18.0);
    out.Add(start + i, (0.35 * tone + 0.45 * rattle) * Tail(i, length), 0.05);
  }
}

void HiHat(TStereo& out, int start, TNoise& noise, double level) {
  double previous = 0.0;
  const int length = kRate / 20;
  for (int i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double white = noise.Next();
    // A first difference keeps mostly the top of the spectrum.
    const double bright = white - previous;
    previous = white;
    out.Add(start + i, level * bright * std::exp(-t * 80.0) * Tail(i, length), 0.35);
  }
}

// Writes the lowest byte first whatever the byte order of the host, as WAVE requires.
void PutLE(std::FILE* file, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
    return 2;
  }
  TStereo mix;
  TNoise noise;
  // Kicks fall on even beats and snares on odd ones, counted from zero. Snares and hats draw from
  // the same generator, so changing the order or length of these calls changes the noise of later
  // hits.
  for (int beat = 0; beat < kBeatsPerBar * kBars; ++beat) {
    const int start = beat * kFramesPerBeat;
    if (beat % 2 == 0) Kick(mix, start);
    if (beat % 2 == 1) Snare(mix, start, noise);
    HiHat(mix, start, noise, 0.30);
    HiHat(mix, start + kFramesPerBeat / 2, noise, 0.18);
  }
  // An extra kick half a beat after the last snare. It starts at frame 165375 and lasts 14700
  // frames, so its end is cut off by the bounds check in Add.
  Kick(mix, 7 * kFramesPerBeat + kFramesPerBeat / 2);

  double peak = 0.0;
  for (int i = 0; i < kFrames; ++i) peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
  // Brings the loudest sample to 0.89 of full scale; a silent mix keeps a factor of 1 instead of
  // dividing by zero.
  const double scale = peak > 0.0 ? 0.89 / peak : 1.0;

  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(kFrames) * 4u;
  std::fputs("RIFF", file);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and
  // 8 for the data header make 36.
  PutLE(file, 36u + dataBytes, 4);
  std::fputs("WAVEfmt ", file);
  PutLE(file, 16, 4);
  PutLE(file, 1, 2);  // PCM
  PutLE(file, 2, 2);
  PutLE(file, kRate, 4);
  PutLE(file, kRate * 4, 4);
  PutLE(file, 4, 2);
  PutLE(file, 16, 2);
  std::fputs("data", file);
  PutLE(file, dataBytes, 4);
  for (int i = 0; i < kFrames; ++i) {
    for (double value : {mix.left[i], mix.right[i]}) {
      const long sample = std::lround(std::clamp(value * scale, -1.0, 1.0) * 32767.0);
      // The conversion to unsigned keeps the two's complement bits, so -1 is written as FF FF.
      PutLE(file, static_cast<std::uint32_t>(static_cast<std::int32_t>(sample)), 2);
    }
  }
  // The error flag must be read before fclose, which ends the stream; fclose itself can still fail
  // while flushing buffered data.
  const bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
