// The decoder of VELQ, the lossless code of a QLP2 file's sample data: a bit
// reader over big-endian 32-bit words, five fixed predictors (orders 0-4), the
// one with the smallest running energy chosen per sample, and an adaptive
// unary/truncated-binary code. State carries over between calls, so a stream
// may be decoded in blocks of any size.
#pragma once

#include <cstdint>
#include <memory>

namespace NSCorvane {
class CMedia;
}

class COptimizedVELQDecompressor {
 public:
  struct TChannelState {
    int32_t values[5];  // x0, d1, d2, d3, d4
    uint32_t energies[5];
  };

  COptimizedVELQDecompressor();
  virtual ~COptimizedVELQDecompressor() = default;
  COptimizedVELQDecompressor(const COptimizedVELQDecompressor&) = delete;
  COptimizedVELQDecompressor& operator=(const COptimizedVELQDecompressor&) = delete;

  // count frames of channel state 0 into out16 (low 16 bits) when it is not
  // null, else into out32.
  void DecompressMono(int32_t count, int16_t* out16, int32_t* out32);
  // count frames of two channels, interleaved; the second state holds the
  // difference right - left.
  void DecompressStereo(int32_t count, int16_t* out16, int32_t* out32);

  const TChannelState& GetChannelState(int index) const { return fChannels[index]; }

 protected:
  // Loads more words and sets fRead/fEnd; a decoder without a source raises.
  virtual void FillBuffer();

  TChannelState fChannels[6];
  const uint32_t* fRead = nullptr;
  const uint32_t* fEnd = nullptr;
  int32_t fBitsLeft = 0;
  uint32_t fWord = 0;

 private:
  template <bool Stereo, typename TOut>
  void Decompress(int32_t count, TOut* out);
  // The same, compiled for processors with lzcnt and BMI2 where the compiler
  // can; chosen at run time, with the plain one kept for the others.
  template <bool Stereo, typename TOut>
  void DecompressWithBitOps(int32_t count, TOut* out);
  template <bool Stereo, typename TOut>
  void Dispatch(int32_t count, TOut* out);
};

class COptimizedVELQDecompressorFromMedia final : public COptimizedVELQDecompressor {
 public:
  static constexpr int32_t kBufferWords = 16384;

  // Reads from the medium's current position onwards; the medium outlives it.
  explicit COptimizedVELQDecompressorFromMedia(NSCorvane::CMedia& media);

 protected:
  void FillBuffer() override;

 private:
  NSCorvane::CMedia& fMedia;
  std::unique_ptr<uint32_t[]> fBuffer;
};
