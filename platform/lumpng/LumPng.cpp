// The PNG codec over libpng. libpng reports errors by longjmp, so the
// function that holds the jump target keeps only plain values and frees its
// buffers by hand: no destructor may be skipped.
#include "platform/lumpng/LumPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace NSLumPng;

namespace {

// Enough for any picture the program ships, small enough that a crafted
// header cannot make a decode claim a gigabyte.
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 24;
// Limits the memory one chunk may claim to 8 MiB. The pixel limit above does not cover this, since
// chunks beside the picture, such as text, can be large too.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// Carries the reading position into libpng's callback and the reason for a failure back out. The
// long jump itself only delivers a 1, so the code has to be stored here before png_error is
// called.
struct TDecodeState {
  IByteReader* reader;
  std::int64_t byteCount;
  std::int64_t position;
  TResult failure;
};

// Checks the length before it asks the reader, so no read goes past byteCount: with 100 bytes and
// position 90, a request for 16 fails because only 10 are left. The position moves only after a
// successful read and so never passes byteCount, which keeps the unsigned comparison valid.
void ReadData(png_structp png, png_bytep data, std::size_t length) {
  auto* state = static_cast<TDecodeState*>(png_get_io_ptr(png));
  if (static_cast<std::uint64_t>(state->byteCount - state->position) < length) {
    state->failure = kResultFormatViolation;
    png_error(png, "truncated");
  }
  const TResult r = state->reader->Read(state->position, static_cast<std::int64_t>(length), data);
  if (r != kResultSuccess) {
    state->failure = r;
    png_error(png, "read failed");
  }
  state->position += static_cast<std::int64_t>(length);
}

// libpng requires that its error handler does not return. The message is dropped, and the caller
// learns the reason from the state's failure code.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

struct TBuffers {
  png_bytep image;
  png_bytepp rows;
  png_bytep row;
};

// Pointers that were never allocated are null, which free accepts, so this works from whatever
// point the decode failed.
void FreeBuffers(volatile TBuffers& b) {
  std::free(b.image);
  std::free(b.rows);
  std::free(b.row);
  b.image = nullptr;
  b.rows = nullptr;
  b.row = nullptr;
}

TResult DecodeWithLibpng(TDecodeState& state, IPixelWriter* writer) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (png == nullptr) return kResultOutOfMemory;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return kResultOutOfMemory;
  }
  // These change after setjmp, and C leaves such locals indeterminate after a long jump unless
  // they are volatile. Without it the error path could free stale pointers.
  volatile TBuffers buffers{nullptr, nullptr, nullptr};
  volatile TResult result = kResultSuccess;
  // The first pass returns 0 and goes on; a later png_error comes back here with 1. The jump
  // target must be set before the calls below, since nearly all of them can fail.
  if (setjmp(png_jmpbuf(png))) {
    FreeBuffers(buffers);
    png_destroy_read_struct(&png, &info, nullptr);
    // A code stored in the state wins. If there is none, libpng itself objected to the data, which
    // counts as a format violation.
    return state.failure != kResultSuccess ? state.failure : kResultFormatViolation;
  }
  png_set_read_fn(png, &state, ReadData);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  // The product is formed in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass.
  if (std::uint64_t(width) * height > kMaxPixels) {
    state.failure = kResultUnsupportedFormat;
    png_error(png, "too large");
  }
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
  // From here on each colour type is brought to 8-bit RGB, or RGBA if it has transparency. A 4-bit
  // grey picture is widened to 8 bits and then to RGB; a palette picture with a tRNS chunk ends as
  // RGBA.
  if (bitDepth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) && bitDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Interlaced pictures need seven passes, others one. This and the conversions above must come
  // before the update, which fixes the row layout queried next.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const std::size_t pixelBytes = alpha ? 4 : 3;
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  // The writer is promised tightly packed 8-bit pixels, so 10 RGBA pixels must take exactly 40
  // bytes. Any other layout is refused before the writer is started.
  if (rowBytes != pixelBytes * width || png_get_channels(png, info) != pixelBytes ||
      png_get_bit_depth(png, info) != 8) {
    state.failure = kResultUnsupportedFormat;
    png_error(png, "unexpected layout");
  }
  result = writer->BeginImage(std::int32_t(width), std::int32_t(height),
                              alpha ? kPixelFormatRGBA : kPixelFormatRGB);
  if (result == kResultSuccess) {
    if (passes > 1) {
      // The passes fill the whole picture before any row is final.
      buffers.image = static_cast<png_bytep>(std::malloc(rowBytes * height + 1));
      buffers.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height + 1));
      if (buffers.image == nullptr || buffers.rows == nullptr) {
        state.failure = kResultOutOfMemory;
        png_error(png, "out of memory");
      }
      std::memset(buffers.image, 0, rowBytes * height);
      for (png_uint_32 y = 0; y < height; ++y) buffers.rows[y] = buffers.image + rowBytes * y;
      png_read_image(png, buffers.rows);
      // A writer failure ends the loop without a jump. It stays in result, skips png_read_end and
      // is returned after the normal cleanup.
      for (png_uint_32 y = 0; y < height && result == kResultSuccess; ++y)
        result = writer->WriteScanLine(std::int32_t(y), buffers.rows[y]);
    } else {
      // Without interlacing each row is final once read, so one buffer serves them all and the
      // writer must be done with a row when WriteScanLine returns.
      buffers.row = static_cast<png_bytep>(std::malloc(rowBytes + 1));
      if (buffers.row == nullptr) {
        state.failure = kResultOutOfMemory;
        png_error(png, "out of memory");
      }
      for (png_uint_32 y = 0; y < height && result == kResultSuccess; ++y) {
        png_read_row(png, buffers.row, nullptr);
        result = writer->WriteScanLine(std::int32_t(y), buffers.row);
      }
    }
  }
  // The end checks the last chunks, so a file cut after its pixels fails too.
  if (result == kResultSuccess) png_read_end(png, nullptr);
  FreeBuffers(buffers);
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

class CLumPngRoot final : public ILumPng {
 public:
  void Release() override { delete this; }
  // The decoding state is local to the call, so the object keeps nothing between pictures. A
  // byteCount of 0 is accepted here and then fails as truncated at the first read.
  TResult Decode(IByteReader* reader, std::int64_t byteCount, IPixelWriter* writer) override {
    if (reader == nullptr || writer == nullptr || byteCount < 0) return kResultInvalidArgument;
    TDecodeState state{reader, byteCount, 0, kResultSuccess};
    return DecodeWithLibpng(state, writer);
  }
};

}  // namespace

// Only the exact interface name is accepted. outResult may be null, in which case the code goes to
// a local. The caller owns the object and ends it with Release, which deletes it.
ILumPng* LumPng_Create(const char* interfaceName, TResult* outResult) {
  TResult ignored;
  TResult& result = outResult ? *outResult : ignored;
  if (interfaceName == nullptr || std::strcmp(interfaceName, "ILumPng") != 0) {
    result = kResultInvalidArgument;
    return nullptr;
  }
  auto* root = new (std::nothrow) CLumPngRoot();
  result = root ? kResultSuccess : kResultOutOfMemory;
  return root;
}
