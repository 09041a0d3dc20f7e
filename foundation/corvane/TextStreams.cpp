// Text read from and written to byte streams, and the byte streams over
// memory.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/TextPackageDetails.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSTextPackageUtils {
namespace {

using namespace NSTextPackageDetails;

[[noreturn]] void RaiseReadFailure() { NSVorlith::RaiseWithMessage<NSVorlith::XRead>(""); }

}  // namespace

// The position advances after each finished write, so when the writer raises it still marks the
// end of the pieces already handed over. Empty text without a marker writes nothing.
void WriteUTF8Text(NSVorlith::IByteWriter& writer, std::uint64_t& position, const TUTF16String& text,
                   bool withMarker) {
  if (withMarker) {
    static const unsigned char kMarker[3] = {0xEF, 0xBB, 0xBF};
    writer.Write(position, 3, kMarker);
    position += 3;
  }
  constexpr size_t kPieceBytes = 16384;
  std::string piece;
  piece.reserve(kPieceBytes);
  std::string encoded;
  // The visitor gets a surrogate pair as one code point and a lone surrogate as itself, which
  // UTF-8 cannot hold, so '_' takes its place. Its true result keeps the walk going.
  ForEachCharacter(text, 0, [&](char32_t c, bool lone, size_t, size_t) {
    encoded.clear();
    if (!EncodeCodePoint(c, lone, TStringEncoding::kUTF8, encoded)) {
      encoded.assign(1, '_');
    }
    // A character is never split between two pieces.
    if (piece.size() + encoded.size() > kPieceBytes) {
      // With 16383 bytes gathered and a 3-byte character to come, the 16383 go out now and the
      // character opens the next piece.
      writer.Write(position, piece.size(), piece.data());
      position += piece.size();
      piece.clear();
    }
    piece += encoded;
    return true;
  });
  if (!piece.empty()) {
    writer.Write(position, piece.size(), piece.data());
    position += piece.size();
  }
}

// The position moves only once all bytes are in: a failed read leaves it alone, while undecodable
// bytes raise after it has moved.
TUTF16String ReadEncodedText(NSVorlith::IByteReader& reader, std::uint64_t& position, std::uint64_t length,
                             TStringEncoding encoding) {
  if (length == 0) {
    return {};
  }
  // The length usually comes from the file itself. Reading it in pieces
  // lets a source that ends early fail with its own read failure before a
  // damaged length can claim memory for bytes that are not there.
  constexpr std::uint64_t kPieceBytes = 65536;
  std::vector<unsigned char> bytes;
  for (std::uint64_t done = 0; done < length;) {
    // A length of 150000 is read as 65536, 65536 and 18928 bytes.
    const std::uint64_t piece = std::min(kPieceBytes, length - done);
    if (bytes.size() + piece > bytes.max_size()) {
      throw std::bad_alloc();
    }
    bytes.resize(static_cast<size_t>(done + piece));
    reader.Read(position + done, piece, bytes.data() + done);
    done += piece;
  }
  position += length;

  const unsigned char* data = bytes.data();
  size_t count = bytes.size();
  if (encoding == TStringEncoding::kUTF8 && count >= 3 && data[0] == 0xEF && data[1] == 0xBB &&
      data[2] == 0xBF) {
    data += 3;
    count -= 3;
  } else if (encoding == TStringEncoding::kUTF16 && count >= 2 &&
             ((data[0] == 0xFE && data[1] == 0xFF) || (data[0] == 0xFF && data[1] == 0xFE))) {
    // kUTF16 leaves the byte order open, so the mark decides it: FF FE selects little-endian, FE
    // FF big-endian. Without a mark the encoding goes to DecodeBytes unchanged.
    encoding = data[0] == 0xFF ? TStringEncoding::kUTF16LE : TStringEncoding::kUTF16BE;
    data += 2;
    count -= 2;
  } else if (count >= 2 && ((encoding == TStringEncoding::kUTF16BE && data[0] == 0xFE && data[1] == 0xFF) ||
                            (encoding == TStringEncoding::kUTF16LE && data[0] == 0xFF && data[1] == 0xFE))) {
    data += 2;
    count -= 2;
  }
  TUTF16String result;
  result.reserve(count);
  if (!DecodeBytes(data, count, encoding, result)) {
    RaiseUnicodeFailure();
  }
  return result;
}

TUTF16String ReadUTF8Text(NSVorlith::IByteReader& reader, std::uint64_t& position, std::uint64_t length) {
  return ReadEncodedText(reader, position, length, TStringEncoding::kUTF8);
}

CStringReader::CStringReader(const std::vector<std::uint8_t>& bytes) : fBytes(bytes) {}

void CStringReader::Read(std::uint64_t offset, std::uint64_t length, void* destination) {
  // Subtracting instead of adding keeps a huge offset or length from wrapping round. Of 10 bytes,
  // offset 8 with length 3 fails because 3 > 2, while offset 10 with length 0 passes.
  if (offset > fBytes.size() || length > fBytes.size() - offset) {
    RaiseReadFailure();
  }
  if (length > 0) {
    std::memcpy(destination, fBytes.data() + offset, static_cast<size_t>(length));
  }
}

void CStringWriter::Write(std::uint64_t offset, std::uint64_t length, const void* source) {
  // An empty write does not grow the buffer, even at an offset past its end.
  if (length == 0) {
    return;
  }
  if (offset > fBytes.max_size() || length > fBytes.max_size() - offset) {
    throw std::bad_alloc();
  }
  const size_t end = static_cast<size_t>(offset + length);
  if (end > fBytes.size()) {
    // With 4 bytes held, writing 2 at offset 10 grows the buffer to 12 and leaves bytes 4 to 9
    // zero.
    fBytes.resize(end, 0);
  }
  std::memcpy(fBytes.data() + offset, source, static_cast<size_t>(length));
}

std::uint64_t CStringWriter::GetSize() { return fBytes.size(); }

std::vector<std::uint8_t> CStringWriter::GetBytes() const { return fBytes; }

}  // namespace NSTextPackageUtils
