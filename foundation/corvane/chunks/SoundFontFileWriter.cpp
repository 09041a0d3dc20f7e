/*
 * Builds the text and preset lists of a bank from fixed-layout records, each assembled in a byte
 * buffer and written through a child writer placed on the list's data. The preset list is a chain
 * of index tables: the preset leads through its bag and generator to the instrument, whose bags
 * lead to three generators per zone, the last of which names a sample header. Terminal records
 * close these tables, and their indices mark where the last real entry's range ends. Both lists
 * take their size from the end of the medium, so nothing may follow a list before it is closed.
 */
#include "foundation/corvane/chunks/SoundFontFileWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace NSCorvane {

namespace {

constexpr uint16_t kGeneratorInstrument = 41;
constexpr uint16_t kGeneratorKeyRange = 43;
constexpr uint16_t kGeneratorPan = 17;
constexpr uint16_t kGeneratorSampleID = 53;
// Pan counts tenths of a percent from the centre, so these are the hard left and right ends.
constexpr int16_t kPanLeft = -500;
constexpr int16_t kPanRight = 500;
constexpr size_t kMaxInfoTextLength = 255;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The format's name fields are 20 bytes and zero-terminated: a reader takes a
// 20-byte name without terminator as running into the next field.
void PutName(uint8_t* p, const std::string& name) {
  // Capping at 19 leaves room for the terminator in the 20-byte field. The rest of the field is
  // not touched here, so the record builders clear the whole record first.
  const size_t length = std::min(name.size(), kSoundFontMaxNameLength);
  std::memcpy(p, name.data(), length);
  p[length] = 0;
}

void WriteRecord(CMedia& window, const uint8_t* record, size_t size) { window.Write(int64_t(size), record); }

void WriteBag(CMedia& window, uint16_t generatorIndex, uint16_t modulatorIndex) {
  uint8_t record[4];
  Put16(record, generatorIndex);
  Put16(record + 2, modulatorIndex);
  WriteRecord(window, record, sizeof record);
}

void WriteGenerator(CMedia& window, uint16_t op, uint16_t amount) {
  uint8_t record[4];
  Put16(record, op);
  Put16(record + 2, amount);
  WriteRecord(window, record, sizeof record);
}

// Begins a chunk, lets fill write its records through a window on the chunk's
// data, and ends it with what was written.
template <class Fill>
void WriteRecordChunk(CIFFWriter2& writer, uint32_t id, Fill fill) {
  const TIFFChunkInfo chunk = writer.BeginChunk(id);
  int64_t dataSize = 0;
  {
    std::unique_ptr<CPartialMedia> window = writer.CreateChunkMedia(chunk);
    fill(*window);
    // The window starts at the chunk's data, so its size is the number of bytes fill wrote. It is
    // read while the window still exists, and the chunk is ended only after the window is gone.
    dataSize = window->GetSize();
  }
  writer.EndChunk(chunk, dataSize);
}

}  // namespace

CSoundFontFileWriter::CSoundFontFileWriter(CMedia& media) : CRIFFWriter2(media) {}

CSoundFontFileWriter::CSoundFontFileWriter(CIFFWriter2& parent, const TIFFChunkInfo& chunk)
    : CRIFFWriter2(parent, chunk) {}

void CSoundFontFileWriter::MakePresetHeader(uint8_t* record, const std::string& name, uint16_t preset,
                                            uint16_t bank, uint16_t bagIndex) {
  // Clearing also sets bytes 26 to 37, the library, genre and morphology fields, to the zero the
  // format expects.
  std::memset(record, 0, kSoundFontPresetHeaderSize);
  PutName(record, name);
  Put16(record + 20, preset);
  Put16(record + 22, bank);
  Put16(record + 24, bagIndex);
}

void CSoundFontFileWriter::MakeInstrumentHeader(uint8_t* record, const std::string& name, uint16_t bagIndex) {
  std::memset(record, 0, kSoundFontInstrumentHeaderSize);
  PutName(record, name);
  Put16(record + 20, bagIndex);
}

void CSoundFontFileWriter::MakeSampleHeader(uint8_t* record, const std::string& name, uint32_t start,
                                            uint32_t end, uint32_t loopStart, uint32_t loopEnd,
                                            uint32_t sampleRate, uint8_t rootKey, int8_t pitchCorrection,
                                            uint16_t sampleLink, uint16_t sampleType) {
  std::memset(record, 0, kSoundFontSampleHeaderSize);
  PutName(record, name);
  Put32(record + 20, start);
  Put32(record + 24, end);
  Put32(record + 28, loopStart);
  Put32(record + 32, loopEnd);
  Put32(record + 36, sampleRate);
  record[40] = rootKey;
  // The signed correction is stored as its two's complement byte, so -5 becomes 0xFB.
  record[41] = uint8_t(pitchCorrection);
  Put16(record + 42, sampleLink);
  Put16(record + 44, sampleType);
}

void CSoundFontFileWriter::WriteInfoText(CIFFWriter2& infoWriter, uint32_t id, const std::string& text) {
  uint8_t buffer[kMaxInfoTextLength + 1] = {};
  // The text ends at its first zero byte or at 255 characters, whichever comes first.
  const size_t length = strnlen(text.c_str(), std::min(text.size(), kMaxInfoTextLength));
  if (length == 0) return;
  std::memcpy(buffer, text.data(), length);
  // Adds one or two zeros so that the text is terminated and the size is even: 5 characters take 6
  // bytes, 4 also take 6, and 255 fill the 256-byte buffer exactly.
  const size_t size = (length & 1) != 0 ? length + 1 : length + 2;
  infoWriter.WriteChunk(id, int64_t(size), buffer);
}

void CSoundFontFileWriter::WriteInfoList(const std::string& name, const std::string& creationDate,
                                         const std::string& engineers, const std::string& product,
                                         const std::string& copyright, const std::string& comment) {
  const TIFFChunkInfo list = BeginList(kSoundFontInfoListType);
  {
    CIFFWriter2 info(*this, list);
    uint8_t version[4];
    Put16(version, 2);
    Put16(version + 2, 0);
    info.WriteChunk(kSoundFontVersionChunkID, sizeof version, version);
    // Seven characters and the literal's own zero make eight bytes, already even.
    static const char kEngine[8] = "EMU8000";
    info.WriteChunk(kSoundFontEngineChunkID, sizeof kEngine, kEngine);
    WriteInfoText(info, kSoundFontNameChunkID, name);
    WriteInfoText(info, kSoundFontCreationDateChunkID, creationDate);
    WriteInfoText(info, kSoundFontEngineersChunkID, engineers);
    WriteInfoText(info, kSoundFontProductChunkID, product);
    WriteInfoText(info, kSoundFontCopyrightChunkID, copyright);
    WriteInfoText(info, kSoundFontCommentChunkID, comment);
  }
  // The 12 bytes are the group's header: id, size and list type. The size field counts the type as
  // well, but EndChunk is given only the data after the header.
  EndChunk(list, GetMedia().GetSize() - list.GetStartPosition() - 12);
}

void CSoundFontFileWriter::WritePresetData(const std::string& name, const CSoundFontSampleParamList& zones) {
  const size_t zoneCount = zones.GetCount();
  const TIFFChunkInfo list = BeginList(kSoundFontPresetDataListType);
  {
    CIFFWriter2 pdta(*this, list);

    uint8_t presets[2 * kSoundFontPresetHeaderSize];
    MakePresetHeader(presets, name, 0, 0, 0);
    // The terminal preset's bag index of 1 ends the real preset's range, leaving it bag 0 alone.
    MakePresetHeader(presets + kSoundFontPresetHeaderSize, "EOP", 0, 0, 1);
    pdta.WriteChunk(kSoundFontPresetHeaderChunkID, sizeof presets, presets);

    uint8_t presetBags[8];
    // Bag 0 starts at generator 0 and the terminal bag at generator 1, so the preset's only zone
    // holds one generator, the one that selects instrument 0.
    Put16(presetBags, 0);
    Put16(presetBags + 2, 0);
    Put16(presetBags + 4, 1);
    Put16(presetBags + 6, 0);
    pdta.WriteChunk(kSoundFontPresetBagChunkID, sizeof presetBags, presetBags);

    // One all-zero record is the terminal modulator. The instrument modulator chunk below reuses
    // it, as neither level has modulators.
    const uint8_t noModulator[10] = {};
    pdta.WriteChunk(kSoundFontPresetModulatorChunkID, sizeof noModulator, noModulator);

    uint8_t presetGenerators[8];
    Put16(presetGenerators, kGeneratorInstrument);
    Put16(presetGenerators + 2, 0);
    Put16(presetGenerators + 4, 0);
    Put16(presetGenerators + 6, 0);
    pdta.WriteChunk(kSoundFontPresetGeneratorChunkID, sizeof presetGenerators, presetGenerators);

    uint8_t instruments[2 * kSoundFontInstrumentHeaderSize];
    MakeInstrumentHeader(instruments, name, 0);
    // The terminal instrument points at the bag after the last zone, so the real instrument owns
    // bags 0 to zoneCount - 1, or none when the list is empty.
    MakeInstrumentHeader(instruments + kSoundFontInstrumentHeaderSize, "EOI", uint16_t(zoneCount));
    pdta.WriteChunk(kSoundFontInstrumentChunkID, sizeof instruments, instruments);

    WriteRecordChunk(pdta, kSoundFontInstrumentBagChunkID, [&](CMedia& window) {
      // Each zone has exactly three generators, so zone 2 starts at generator 6. This factor must
      // change together with the generator loop below. The indices are 16 bits wide, which limits
      // the list to 21845 zones.
      for (size_t i = 0; i < zoneCount; ++i) WriteBag(window, uint16_t(3 * i), 0);
      WriteBag(window, uint16_t(3 * zoneCount), 0);
    });

    pdta.WriteChunk(kSoundFontInstrumentModulatorChunkID, sizeof noModulator, noModulator);

    WriteRecordChunk(pdta, kSoundFontInstrumentGeneratorChunkID, [&](CMedia& window) {
      for (size_t i = 0; i < zoneCount; ++i) {
        const CSoundFontSampleParams& zone = zones.Get(i);
        // The format wants the key range first in a zone and the sample id last. The low byte is
        // the lowest key, here the root key itself: root 60 and high key 62 give 0x3E3C.
        WriteGenerator(window, kGeneratorKeyRange, uint16_t(zone.fRootKey | (zone.fHighKey << 8)));
        int16_t pan = 0;
        if (zone.fSampleType == kSoundFontLeftSample)
          pan = kPanLeft;
        else if (zone.fSampleType == kSoundFontRightSample)
          pan = kPanRight;
        WriteGenerator(window, kGeneratorPan, uint16_t(pan));
        WriteGenerator(window, kGeneratorSampleID, uint16_t(i));
      }
      WriteGenerator(window, 0, 0);
    });

    WriteRecordChunk(pdta, kSoundFontSampleHeaderChunkID, [&](CMedia& window) {
      uint8_t record[kSoundFontSampleHeaderSize];
      for (size_t i = 0; i < zoneCount; ++i) {
        const CSoundFontSampleParams& zone = zones.Get(i);
        // Stereo halves name each other by sample index: a left zone at 4 links to 5, and the
        // right zone at 5 links back to 4. This relies on the list keeping pairs adjacent, left
        // first. Mono samples keep link 0.
        uint16_t link = 0;
        if (zone.fSampleType == kSoundFontLeftSample && i + 1 < zoneCount)
          link = uint16_t(i + 1);
        else if (zone.fSampleType == kSoundFontRightSample && i > 0)
          link = uint16_t(i - 1);
        // Sample headers follow zone order, which makes the index used as sample id above point at
        // the right record. The loop points repeat start and end, so the loop spans the whole
        // sample.
        MakeSampleHeader(record, zone.fName, uint32_t(zone.fStart), uint32_t(zone.fEnd),
                         uint32_t(zone.fStart), uint32_t(zone.fEnd), uint32_t(zone.fSampleRate),
                         zone.fRootKey, 0, link, uint16_t(zone.fSampleType));
        WriteRecord(window, record, sizeof record);
      }
      MakeSampleHeader(record, "EOS", 0, 0, 0, 0, 0, 0, 0, 0, 0);
      WriteRecord(window, record, sizeof record);
    });
  }
  EndChunk(list, GetMedia().GetSize() - list.GetStartPosition() - 12);
}

}  // namespace NSCorvane
