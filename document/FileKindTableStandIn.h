// The file kinds that the application's start and end need before the
// document's full table of file kinds exists: the MIDI kind, whose first
// extension is the preferences' default export extension, and the release of
// the table at shut-down.
#pragma once

#include "platform/lumstore/LumStore.h"

namespace NSSnipora {

// ".mid;.midi", type 'Midi'.
const NSLumStore::TFileTypeRecord& GetMIDIFileKind();
// Deletes the table of file kinds; nothing is built here, so nothing to do.
void ReleaseFileKindTable() noexcept;

}  // namespace NSSnipora
