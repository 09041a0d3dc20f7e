/*
 * Supplies the MIDI file kind, built on first request and then kept, and a release that does
 * nothing.
 */
#include "document/FileKindTableStandIn.h"

#include "foundation/corvane/files/LumStoreSupport.h"

namespace NSSnipora {

const NSLumStore::TFileTypeRecord& GetMIDIFileKind() {
  static const NSLumStore::TFileTypeRecord kind =
      NSLumStoreSupport::MakeFileTypeRecord(u".mid;.midi", 0x4D696469);
  return kind;
}

void ReleaseFileKindTable() noexcept {}

}  // namespace NSSnipora
