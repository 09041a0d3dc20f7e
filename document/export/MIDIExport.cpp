/*
 * Turns the sample placements of an exporter into a two-track MIDI file. The first track carries
 * the time signature and tempo, the second one note per sample on keys rising from firstNote. Note
 * ends are clipped in the exporter's own ticks, and positions are rescaled to the file's
 * resolution just before they are written.
 */
#include "document/export/MIDIExport.h"

#include <algorithm>
#include <string>

#include "engine/Exporter.h"
#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/chunks/MIDIFileWriter.h"

namespace NSSnipora {
namespace {

constexpr int kNoteOn = 0x90;  // channel 1
constexpr int kTrackNameMeta = 3;

}  // namespace

std::int32_t GetMidiTempo(std::int32_t tempoMilliBpm, std::int32_t denominator) {
  const float tempo = static_cast<float>(tempoMilliBpm);
  if (tempo == 0.0f) return 0;
  if (denominator <= 0) denominator = 4;
  // A tempo of 120000 with denominator 4 gives 2 quarters per second, so 500000 microseconds. With
  // denominator 8 the beat is an eighth note: 1 quarter per second and 1000000.
  const double quartersPerSecond = static_cast<double>(tempo) / 60000.0 * 4.0 / denominator;
  return static_cast<std::int32_t>(1000000.0 / quartersPerSecond);
}

void WriteSliceMidiFile(CExporter& exporter, NSCorvane::CMedia& medium, std::uint8_t firstNote,
                        std::int32_t noteCount, std::int16_t ticksPerQuarter, const TUTF16String& trackName) {
  const auto toFileTicks = [ticksPerQuarter](std::int32_t ticks) {
    return NSCorvane::MulDiv(ticks, ticksPerQuarter, CExporter::kTicksPerQuarter);
  };
  NSCorvane::CMIDIFileWriter writer(medium, false);
  writer.WriteHeader(NSCorvane::TMIDIFileHeader(1, 2, ticksPerQuarter));

  std::int32_t numerator = 4;
  std::int32_t denominator = 4;
  exporter.GetTimeSignature(numerator, denominator);
  writer.BeginTrack();
  writer.WriteTimeSignature(0, NSCorvane::TMIDITimeSignature(static_cast<std::uint8_t>(numerator),
                                                             static_cast<std::uint8_t>(denominator)));
  writer.WriteTempo(0, GetMidiTempo(exporter.GetTempo(), denominator));
  writer.EndTrack();

  writer.BeginTrack();
  const std::string name = NSTextPackageUtils::UTF16ToASCII(trackName, '_');
  writer.WriteTextEvent(0, kTrackNameMeta, name.c_str());
  const std::int32_t loopTicks = exporter.GetLoopLengthTicks();
  // The sample count can exceed noteCount, and the last note written is then still cut at the
  // start of the sample after it.
  const std::int32_t sampleCount = exporter.GetSampleCount();
  for (std::int32_t i = 0; i < noteCount; ++i) {
    const auto key = static_cast<std::uint8_t>(firstNote + i);
    const CExporter::TPlacement placement = exporter.GetSamplePlacement(i);
    std::int32_t end = placement.fEndTicks;
    // A rendered tail that runs into the next slice, or past the loop, ends there.
    if (i + 1 < sampleCount) end = std::min(end, exporter.GetSamplePlacement(i + 1).fStartTicks);
    if (i + 1 == noteCount) end = std::min(end, loopTicks);
    writer.WriteChannelEvent(toFileTicks(placement.fStartTicks), kNoteOn, key, 127);
    // A note-on with velocity 0 is MIDI's other form of note-off.
    writer.WriteChannelEvent(toFileTicks(end), kNoteOn, key, 0);
  }
  // Ending the track at the loop length keeps a silent tail after a last note that stops early.
  writer.WriteEndOfTrack(toFileTicks(loopTicks));
  writer.EndTrack();
}

}  // namespace NSSnipora
