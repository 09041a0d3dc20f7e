// The Standard MIDI File of an export: one note per output sample of the
// renderer, in order on consecutive keys, where the sequencer triggers the
// slices, with the loop's tempo and time signature. Written on its own, beside
// an audio export, and into memory for Copy Loop.
#pragma once

#include <cstdint>

#include "foundation/corvane/TextPackage.h"

class CExporter;
namespace NSCorvane {
class CMedia;
}

namespace NSSnipora {

// Microseconds per quarter note of a tempo in thousandths of a beat per
// minute, a beat being the time signature's denominator, so that the file
// lasts as long as the loop whatever the signature; 0 for tempo 0.
std::int32_t GetMidiTempo(std::int32_t tempoMilliBpm, std::int32_t denominator);

// The whole file into the medium at its position: format 1, a tempo track
// and a note track named by trackName (other than ASCII as "_").
void WriteSliceMidiFile(CExporter& exporter, NSCorvane::CMedia& medium, std::uint8_t firstNote,
                        std::int32_t noteCount, std::int16_t ticksPerQuarter, const TUTF16String& trackName);

}  // namespace NSSnipora
