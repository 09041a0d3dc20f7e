/*
 * Recognises a sound file by its first twelve bytes and gives a document its name and the next
 * value of a counter shared by the process. The sample that the reader returns moves into the
 * document, which then owns it.
 */
#include "document/SniporaDocumentStandIn.h"

#include "foundation/corvane/chunks/IFF.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {
namespace {
std::uint64_t gLastDocumentNumber = 0;
}  // namespace

std::unique_ptr<CStandInWaveSample> CSoundFileReader::ReadWaveSample(void*) {
  if (fMedia.GetSize() < 12) throw NSVorlith::XUnsupportedFormat("not a sound file");
  fMedia.SetPosition(0);
  const std::uint32_t group = fMedia.ReadBigEndian32();
  // The size field is read just to step over it; the form type follows at byte 8.
  fMedia.ReadBigEndian32();
  const std::uint32_t kind = fMedia.ReadBigEndian32();
  const bool wave = group == NSCorvane::kRIFFID && kind == NSCorvane::MakeFourCharCode("WAVE");
  const bool aiff = group == NSCorvane::kIFFFormID && (kind == NSCorvane::MakeFourCharCode("AIFF") ||
                                                       kind == NSCorvane::MakeFourCharCode("AIFC"));
  if (!wave && !aiff) throw NSVorlith::XUnsupportedFormat("not a sound file");
  return std::make_unique<CStandInWaveSample>(kind);
}

CSniporaDocument::CSniporaDocument(std::unique_ptr<CStandInWaveSample>& sampleOwner, const TUTF16String& path,
                                   NSCorvane::CMedia&)
    : fSample(std::move(sampleOwner)), fNumber(++gLastDocumentNumber) {
  // "/loops/Loop.ql2" gives "Loop.ql2"; a path without a slash is taken whole.
  const std::size_t slash = path.rfind(u'/');
  fName = slash == TUTF16String::npos ? path : path.substr(slash + 1);
}

}  // namespace NSSnipora
