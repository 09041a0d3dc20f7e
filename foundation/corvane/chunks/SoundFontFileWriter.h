// Writes the information list and the preset-data list of a SoundFont 2 bank
// with exactly one preset and one instrument, one instrument zone per sample.
// The SoundFont export opens the RIFF group, writes the sample data itself and
// calls this writer for the two lists; every size and record field is
// little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/corvane/chunks/IFF.h"

namespace NSCorvane {

constexpr uint32_t kSoundFontBankType = MakeFourCharCode("sfbk");
constexpr uint32_t kSoundFontSampleDataListType = MakeFourCharCode("sdta");
constexpr uint32_t kSoundFontSampleChunkID = MakeFourCharCode("smpl");
constexpr uint32_t kSoundFontInfoListType = MakeFourCharCode("INFO");
constexpr uint32_t kSoundFontVersionChunkID = MakeFourCharCode("ifil");
constexpr uint32_t kSoundFontEngineChunkID = MakeFourCharCode("isng");
constexpr uint32_t kSoundFontNameChunkID = MakeFourCharCode("INAM");
constexpr uint32_t kSoundFontROMNameChunkID = MakeFourCharCode("irom");
constexpr uint32_t kSoundFontROMVersionChunkID = MakeFourCharCode("iver");
constexpr uint32_t kSoundFontCreationDateChunkID = MakeFourCharCode("ICRD");
constexpr uint32_t kSoundFontEngineersChunkID = MakeFourCharCode("IENG");
constexpr uint32_t kSoundFontProductChunkID = MakeFourCharCode("IPRD");
constexpr uint32_t kSoundFontCopyrightChunkID = MakeFourCharCode("ICOP");
constexpr uint32_t kSoundFontCommentChunkID = MakeFourCharCode("ICMT");
constexpr uint32_t kSoundFontSoftwareChunkID = MakeFourCharCode("ISFT");
constexpr uint32_t kSoundFontPresetDataListType = MakeFourCharCode("pdta");
constexpr uint32_t kSoundFontPresetHeaderChunkID = MakeFourCharCode("phdr");
constexpr uint32_t kSoundFontPresetBagChunkID = MakeFourCharCode("pbag");
constexpr uint32_t kSoundFontPresetModulatorChunkID = MakeFourCharCode("pmod");
constexpr uint32_t kSoundFontPresetGeneratorChunkID = MakeFourCharCode("pgen");
constexpr uint32_t kSoundFontInstrumentChunkID = MakeFourCharCode("inst");
constexpr uint32_t kSoundFontInstrumentBagChunkID = MakeFourCharCode("ibag");
constexpr uint32_t kSoundFontInstrumentModulatorChunkID = MakeFourCharCode("imod");
constexpr uint32_t kSoundFontInstrumentGeneratorChunkID = MakeFourCharCode("igen");
constexpr uint32_t kSoundFontSampleHeaderChunkID = MakeFourCharCode("shdr");

// Sample types of a zone.
constexpr int32_t kSoundFontMonoSample = 1;
constexpr int32_t kSoundFontRightSample = 2;
constexpr int32_t kSoundFontLeftSample = 4;

// Record sizes in the file.
constexpr size_t kSoundFontPresetHeaderSize = 38;
constexpr size_t kSoundFontInstrumentHeaderSize = 22;
constexpr size_t kSoundFontSampleHeaderSize = 46;
// Names are zero-terminated in 20-byte fields.
constexpr size_t kSoundFontMaxNameLength = 19;

// One instrument zone and its sample; start and end count sample points
// inside the "smpl" chunk.
struct CSoundFontSampleParams {
  std::string fName = "Uninitialized";
  int32_t fStart = 0;
  int32_t fEnd = 0;
  int32_t fSampleRate = 0;
  uint8_t fRootKey = 0;
  uint8_t fHighKey = 0;
  int32_t fSampleType = kSoundFontMonoSample;
};

// The zones of the instrument, in order; left/right zones come in consecutive
// pairs, the left one first.
class CSoundFontSampleParamList {
 public:
  CSoundFontSampleParamList() = default;
  virtual ~CSoundFontSampleParamList() = default;

  void Add(const CSoundFontSampleParams& params) { fZones.push_back(params); }
  size_t GetCount() const { return fZones.size(); }
  const CSoundFontSampleParams& Get(size_t index) const { return fZones.at(index); }
  CSoundFontSampleParams& Get(size_t index) { return fZones.at(index); }

 private:
  std::vector<CSoundFontSampleParams> fZones;
};

class CSoundFontFileWriter : public CRIFFWriter2 {
 public:
  explicit CSoundFontFileWriter(CMedia& media);
  CSoundFontFileWriter(CIFFWriter2& parent, const TIFFChunkInfo& chunk);

  // Writes the whole "INFO" list at the writer's position; empty texts get
  // no chunk.
  void WriteInfoList(const std::string& name, const std::string& creationDate, const std::string& engineers,
                     const std::string& product, const std::string& copyright, const std::string& comment);
  // One zero-terminated text chunk of even size (at most 255 characters).
  static void WriteInfoText(CIFFWriter2& infoWriter, uint32_t id, const std::string& text);
  // Writes the whole "pdta" list at the writer's position.
  void WritePresetData(const std::string& name, const CSoundFontSampleParamList& zones);

  static void MakePresetHeader(uint8_t* record, const std::string& name, uint16_t preset, uint16_t bank,
                               uint16_t bagIndex);
  static void MakeInstrumentHeader(uint8_t* record, const std::string& name, uint16_t bagIndex);
  static void MakeSampleHeader(uint8_t* record, const std::string& name, uint32_t start, uint32_t end,
                               uint32_t loopStart, uint32_t loopEnd, uint32_t sampleRate, uint8_t rootKey,
                               int8_t pitchCorrection, uint16_t sampleLink, uint16_t sampleType);
};

}  // namespace NSCorvane
