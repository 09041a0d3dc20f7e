// Test-only writers of the three slice-loop file kinds, written from the
// formats' descriptions: QLP2 files with their sample data in the VELQ code,
// and QLP and SNP files as AIFF files with the program's application chunk.
// Every field is a plain member so a test can damage any one of them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/slicefiles/tests/SliceFileBytes.h"
#include "engine/slicefiles/tests/VELQEncoder.h"

namespace NSSliceFileWriters {

using NSSliceFileBytes::Append;
using NSSliceFileBytes::Chunk;
using NSSliceFileBytes::Id;
using NSSliceFileBytes::TBytes;
using NSSliceFileBytes::U16;
using NSSliceFileBytes::U32;
using NSSliceFileBytes::U8;

using NSSliceFileBytes::GroupOf;

// ---------------------------------------------------------------- QLP2

struct TQLP2Slice {
  uint32_t position = 0;
  uint32_t length = 0;
  int32_t strength = 100;
  uint32_t flags = 0;
};

// Bytes() reads the members when called, so a test changes them first and serialises last. Values
// wider than their field lose their high bits without notice.
struct TQLP2File {
  TBytes version = NSSliceFileBytes::Version(2, 0);
  uint32_t magic = 0x490CF18D;
  std::string headText = "made by a test";
  // GLOB; sliceCount < 0 takes the number of slices.
  int64_t sliceCount = -1;
  uint32_t bars = 1, beats = 0, numerator = 4, denominator = 4, sensitivity = 50, gate = 0, gain = 1000;
  int32_t pitch = 0;
  uint32_t tempo = 120000;
  uint32_t transmitAsSlices = 1, silenceSelected = 0;
  // SNIP
  TBytes snipVersion = NSSliceFileBytes::Version(2, 0);
  uint32_t preview = 1, unitByte = 10, exportedSize = 0, furtherValue = 0;
  // SNPX, written when hasExtra is set.
  bool hasExtra = false;
  TBytes extraVersion = NSSliceFileBytes::Version(1, 0);
  uint32_t editTool = 2, windowWidth = 800, windowHeight = 600, windowState = 1;
  // TRSH
  uint32_t envelopeOn = 1, envelopeAttack = 10, envelopeDecay = 300, envelopeStretch = 20;
  // EQ
  uint32_t eqOn = 1, lowCut = 30, lowFrequency = 200;
  int32_t lowGain = -3000;
  uint32_t lowQ = 1000, highFrequency = 5000;
  int32_t highGain = 2500;
  uint32_t highQ = 2000, highCut = 18000;
  // COMP
  uint32_t compressorOn = 0, threshold = 60, ratio = 30, compressorAttack = 40, compressorRelease = 300;
  std::vector<TQLP2Slice> slices;
  // SINF; frames < 0 takes the samples' frame count, loopEnd < 0 the frame count.
  uint32_t channels = 1, depthCode = 3, rate = 44100;
  // These change only what SINF claims. SDAT still codes all of samples, so frames = 5000 over
  // 4000 samples gives a file that promises more than it holds.
  int64_t frames = -1, loopStart = 0, loopEnd = -1;
  // Interleaved samples of the channels, VELQ-coded into SDAT.
  std::vector<int32_t> samples;
  // Chunks left out or added, by id.
  std::vector<std::string> omit;
  // Complete chunks, header and padding included, placed as they are behind the SLCE chunks.
  std::vector<TBytes> extraSliceChildren;
  bool headFirst = true;

  // The match is exact, so an id shorter than four letters needs its trailing blanks, as in "EQ
  // ".
  bool Omitted(const char* id) const {
    for (const std::string& o : omit)
      if (o == id) return true;
    return false;
  }

  TBytes Head() const {
    TBytes b;
    U32(b, magic);
    Append(b, version);
    // Sixteen zero bytes keep the text length at its fixed distance behind the version.
    for (int i = 0; i < 16; ++i) U8(b, 0);
    U32(b, static_cast<uint32_t>(headText.size()));
    for (char c : headText) U8(b, static_cast<uint8_t>(c));
    return b;
  }
  TBytes Glob() const {
    TBytes b;
    // The count stands apart from the SLCL group, so a test can make the two disagree without
    // touching the slices.
    U32(b, sliceCount < 0 ? static_cast<uint32_t>(slices.size()) : static_cast<uint32_t>(sliceCount));
    U16(b, bars);
    U8(b, beats);
    U8(b, numerator);
    U8(b, denominator);
    U8(b, sensitivity);
    U16(b, gate);
    U16(b, gain);
    // The cast keeps the two's complement pattern of a negative pitch: -100 goes out as FF 9C.
    U16(b, static_cast<uint16_t>(pitch));
    U32(b, tempo);
    U8(b, transmitAsSlices);
    U8(b, silenceSelected);
    return b;
  }
  TBytes Snip() const {
    TBytes b = snipVersion;
    U8(b, preview);
    U8(b, unitByte);
    U32(b, exportedSize);
    U32(b, furtherValue);
    return b;
  }
  TBytes Snpx() const {
    TBytes b = extraVersion;
    U32(b, editTool);
    U8(b, 0);
    U8(b, 0);
    U8(b, 0);
    U32(b, windowWidth);
    U32(b, windowHeight);
    U8(b, windowState);
    return b;
  }
  TBytes Trsh() const {
    TBytes b;
    U8(b, envelopeOn);
    U16(b, envelopeAttack);
    U16(b, envelopeDecay);
    U16(b, envelopeStretch);
    return b;
  }
  TBytes Eq() const {
    TBytes b;
    U8(b, eqOn);
    U16(b, lowCut);
    U16(b, lowFrequency);
    U16(b, static_cast<uint16_t>(lowGain));
    U16(b, lowQ);
    U16(b, highFrequency);
    U16(b, static_cast<uint16_t>(highGain));
    U16(b, highQ);
    U16(b, highCut);
    return b;
  }
  TBytes Comp() const {
    TBytes b;
    U8(b, compressorOn);
    U16(b, threshold);
    U16(b, ratio);
    U16(b, compressorAttack);
    U16(b, compressorRelease);
    return b;
  }
  // Samples are interleaved, so 1200 values in two channels are 600 frames. channels is the
  // divisor here and must not be 0 while frames is negative.
  int64_t FrameCount() const { return frames < 0 ? static_cast<int64_t>(samples.size() / channels) : frames; }
  TBytes Sinf() const {
    TBytes b;
    U8(b, channels);
    U8(b, depthCode);
    U32(b, rate);
    U32(b, static_cast<uint32_t>(FrameCount()));
    U32(b, static_cast<uint32_t>(loopStart));
    // The default end follows an overridden frame count: frames = 5000 with loopEnd = -1 also ends
    // the loop at 5000.
    U32(b, static_cast<uint32_t>(loopEnd < 0 ? FrameCount() : loopEnd));
    return b;
  }

  TBytes Bytes() const {
    std::vector<TBytes> top;
    // The id serves both as chunk header and as key into omit. The data is built before the check,
    // so an omitted chunk's builder still runs.
    auto add = [&](const char* id, const TBytes& data) {
      if (!Omitted(id)) top.push_back(Chunk(id, data));
    };
    if (headFirst) add("HEAD", Head());
    add("GLOB", Glob());
    add("SNIP", Snip());
    if (hasExtra) add("SNPX", Snpx());
    // The group and its devices are omitted separately. Leaving out all three devices but not
    // "DEVL" gives an empty group whose size is 4, the type alone.
    if (!Omitted("DEVL")) {
      std::vector<TBytes> devices;
      if (!Omitted("TRSH")) devices.push_back(Chunk("TRSH", Trsh()));
      if (!Omitted("EQ  ")) devices.push_back(Chunk("EQ  ", Eq()));
      if (!Omitted("COMP")) devices.push_back(Chunk("COMP", Comp()));
      top.push_back(GroupOf("CAT ", "DEVL", devices));
    }
    if (!Omitted("SLCL")) {
      std::vector<TBytes> children;
      for (const TQLP2Slice& s : slices) {
        TBytes d;
        U32(d, s.position);
        U32(d, s.length);
        U16(d, static_cast<uint16_t>(s.strength));
        U8(d, s.flags);
        // The data is 4 + 4 + 2 + 1 = 11 bytes, so Chunk adds a pad byte that the size field
        // doesn't count; each slice takes 20 bytes with its header.
        children.push_back(Chunk("SLCE", d));
      }
      for (const TBytes& c : extraSliceChildren) children.push_back(c);
      top.push_back(GroupOf("CAT ", "SLCL", children));
    }
    add("SINF", Sinf());
    // The encoder gets the samples and channel count but not depthCode, so changing that member
    // alters SINF and leaves the coded data the same.
    add("SDAT", NSVELQTest::Encode(samples, static_cast<int>(channels)));
    if (!headFirst) add("HEAD", Head());
    return GroupOf("CAT ", "QLP2", top);
  }
};

// A small valid QLP2 loop: a decaying tone with three slices.
inline TQLP2File MakeQLP2Loop(uint32_t channels = 1, uint32_t depthCode = 3, int32_t frames = 4000) {
  TQLP2File file;
  file.channels = channels;
  file.depthCode = depthCode;
  // The peaks stay within the signed sample range: 8000000 is below 2^23 = 8388608 for 24 bits,
  // 30000 below 32768 for 16 bits.
  const double scale = depthCode == 5 ? 8000000.0 : 30000.0;
  for (int32_t i = 0; i < frames; ++i) {
    // The envelope restarts every 1000 frames, falling to about 4% in between, so each slice
    // position below falls on a fresh attack.
    const double env = std::exp(-static_cast<double>(i % 1000) / 300.0);
    const auto left = static_cast<int32_t>(scale * env * std::sin(i * 0.07));
    file.samples.push_back(left);
    // The right channel follows its left sample to keep the interleaving, and has another pitch so
    // that the coded difference right - left isn't just zeros.
    if (channels == 2) file.samples.push_back(static_cast<int32_t>(scale * env * std::sin(i * 0.05)));
  }
  file.slices = {
      {0, 1000, 20000, 0}, {1000, 1000, 15000, 0x04}, {2000, 1000, 9000, 0x02}, {3000, 1000, 5000, 0x01}};
  // The loop end is fixed here rather than left at -1, so a test that later overrides frames
  // doesn't move it.
  file.loopStart = 0;
  file.loopEnd = frames;
  return file;
}

// ---------------------------------------------------------------- AIFF

// The 80-bit extended float of a whole positive rate.
inline TBytes Extended(uint32_t rate) {
  TBytes b;
  // Zero has no leading one bit to normalise, and __builtin_clz(0) is undefined, so it gets its
  // own all-zero form.
  if (rate == 0) {
    for (int i = 0; i < 10; ++i) U8(b, 0);
    return b;
  }
  // The exponent is the index of the highest set bit. For 44100 = 0xAC44 that is 15, the mantissa
  // is shifted left by 48, and the bytes are 40 0E AC 44 and six zeros.
  int exponent = 31 - __builtin_clz(rate);
  const uint64_t mantissa = static_cast<uint64_t>(rate) << (63 - exponent);
  U16(b, static_cast<uint32_t>(16383 + exponent));
  U32(b, static_cast<uint32_t>(mantissa >> 32));
  U32(b, static_cast<uint32_t>(mantissa));
  return b;
}

struct TMarker {
  int32_t id;
  uint32_t position;
  std::string name;
};

// As with the QLP2 writer, the members are read when Bytes() runs. Chunk sizes come from the data
// actually written, so cut data still sits in a well-formed chunk.
struct TAiffFile {
  int32_t channels = 1;
  int64_t frames = -1;  // < 0: the samples' count
  int32_t bits = 16;
  uint32_t rate = 44100;
  bool longComm = false;
  std::string compression = "NONE";
  // The natural size is 18 bytes, or 22 with the compression id of longComm.
  int64_t commSize = -1;         // < 0: the natural size; else the chunk is cut or padded to it
  std::vector<int32_t> samples;  // 16-bit values, big-endian in the sound data
  uint32_t soundOffset = 0;
  int64_t soundBytesCut = 0;  // bytes left out at the end of the sound data
  // INST, when hasInstrument is set.
  bool hasInstrument = false;
  int32_t baseNote = 60, detune = 0, lowNote = 0, highNote = 127, lowVelocity = 1, highVelocity = 127;
  uint32_t sustainMode = 1;
  int32_t sustainBegin = 1, sustainEnd = 2;
  uint32_t releaseMode = 0;
  // 20 is the natural size of the fields written; a smaller value cuts the last ones, a larger one
  // adds zeros.
  int64_t instSize = 20;
  bool hasMarkers = false;
  std::vector<TMarker> markers;
  int64_t markCut = 0;
  // APPL: signature and record.
  bool hasApplication = true;
  std::string signature;
  TBytes record;
  std::string formType = "AIFF";

  int64_t FrameCount() const {
    // Clamping the divisor to 1 lets a test write a file with zero or negative channels.
    return frames < 0 ? static_cast<int64_t>(samples.size()) / std::max(channels, 1) : frames;
  }

  TBytes Bytes() const {
    std::vector<TBytes> chunks;
    TBytes comm;
    U16(comm, static_cast<uint16_t>(channels));
    U32(comm, static_cast<uint32_t>(FrameCount()));
    U16(comm, static_cast<uint16_t>(bits));
    Append(comm, Extended(rate));
    if (longComm) NSSliceFileBytes::Id(comm, compression.c_str());
    if (commSize >= 0) comm.resize(static_cast<size_t>(commSize), 0);
    chunks.push_back(Chunk("COMM", comm));
    if (hasInstrument) {
      TBytes inst;
      U8(inst, static_cast<uint8_t>(baseNote));
      U8(inst, static_cast<uint8_t>(detune));
      U8(inst, static_cast<uint8_t>(lowNote));
      U8(inst, static_cast<uint8_t>(highNote));
      U8(inst, static_cast<uint8_t>(lowVelocity));
      U8(inst, static_cast<uint8_t>(highVelocity));
      U16(inst, 0);
      U16(inst, sustainMode);
      // The loop ends are marker ids, not frames: they take effect through the entries of markers
      // with the same id.
      U16(inst, static_cast<uint16_t>(sustainBegin));
      U16(inst, static_cast<uint16_t>(sustainEnd));
      U16(inst, releaseMode);
      U16(inst, 0);
      U16(inst, 0);
      inst.resize(static_cast<size_t>(instSize), 0);
      chunks.push_back(Chunk("INST", inst));
    }
    if (hasMarkers) {
      TBytes mark;
      U16(mark, static_cast<uint32_t>(markers.size()));
      for (const TMarker& m : markers) {
        U16(mark, static_cast<uint16_t>(m.id));
        U32(mark, m.position);
        U8(mark, static_cast<uint32_t>(m.name.size()));
        for (char c : m.name) U8(mark, static_cast<uint8_t>(c));
        // The length byte and the name together must be even. "end" takes 1 + 3 = 4 bytes and
        // needs no pad, "ab" takes 3 and gets one.
        if ((m.name.size() + 1) & 1) U8(mark, 0);
      }
      // markCut must not exceed the bytes written, since the subtraction is unsigned. The marker
      // count stays as it was, so a cut list ends early.
      mark.resize(mark.size() - static_cast<size_t>(markCut));
      chunks.push_back(Chunk("MARK", mark));
    }
    if (hasApplication) {
      TBytes appl;
      // The signature is written at its own length, so one that isn't four characters long shifts
      // the record behind it.
      for (char c : signature) U8(appl, static_cast<uint8_t>(c));
      Append(appl, record);
      chunks.push_back(Chunk("APPL", appl));
    }
    TBytes ssnd;
    U32(ssnd, soundOffset);
    U32(ssnd, 0);
    // The offset counts from behind the two header fields, so this many filler bytes come before
    // the first sample.
    for (uint32_t i = 0; i < soundOffset; ++i) U8(ssnd, 0);
    for (int32_t s : samples) {
      if (bits == 8) {
        U8(ssnd, static_cast<uint8_t>(s));
      } else if (bits == 16) {
        U16(ssnd, static_cast<uint16_t>(s));
      } else {
        // Any other depth is written as three bytes, high byte first: -2 becomes FF FF FE.
        U8(ssnd, static_cast<uint8_t>(s >> 16));
        U16(ssnd, static_cast<uint16_t>(s));
      }
    }
    // COMM keeps the full frame count, so a cut leaves fewer sound bytes than it announces. The
    // cut must not exceed the chunk's data.
    ssnd.resize(ssnd.size() - static_cast<size_t>(soundBytesCut));
    chunks.push_back(Chunk("SSND", ssnd));
    return GroupOf("FORM", formType.c_str(), chunks);
  }
};

// ---------------------------------------------------------------- QLP

struct TQlpSlice {
  // dataStart and length count frames of the sound data; position counts ticks of the loop.
  uint32_t dataStart, length, position;
};

struct TQlpRecord {
  uint32_t magic = 0xD1D1D1DA;
  uint32_t major = 1, minor = 0;
  uint32_t loopTicks = 3840;
  int64_t sliceCount = -1;  // < 0: the number of slices
  uint32_t tempo = 120000;
  std::vector<TQlpSlice> slices;
  int64_t cut = 0;  // bytes left out at the end

  TBytes Bytes() const {
    TBytes b;
    U32(b, magic);
    U8(b, major);
    U8(b, minor);
    U32(b, loopTicks);
    U16(b, sliceCount < 0 ? static_cast<uint32_t>(slices.size()) : static_cast<uint32_t>(sliceCount));
    U32(b, tempo);
    // The fields above fill 16 bytes; zeros take the rest up to 1016, where the slice table
    // starts. Slice i lies at 1016 + 12 * i, so three slices make 1052 bytes.
    b.resize(1016, 0);
    for (const TQlpSlice& s : slices) {
      U32(b, s.dataStart);
      U32(b, s.length);
      U32(b, s.position);
    }
    // The cut comes off the slice table first while the count above still includes the lost
    // slices.
    b.resize(b.size() - static_cast<size_t>(cut));
    return b;
  }
};

// Sound i of a QLP loop: a ramp that tells which sound and frame it is.
inline int32_t QlpSoundValue(size_t sound, size_t frame) {
  // Sound i stays within 1000 * (i + 1) and the 499 above it, so neighbouring sounds never share a
  // value: frame 501 of sound 1 gives 2001.
  return static_cast<int32_t>(1000 * (sound + 1) + frame % 500);
}

// Three sounds at 0, 960 and 1920 ticks of a one-bar loop; the sounds lie one
// after another in the sound data.
inline TAiffFile MakeQlpFile(TQlpRecord& record) {
  record.slices = {{0, 22050, 0}, {22050, 22050, 960}, {44100, 11025, 1920}};
  TAiffFile file;
  for (size_t s = 0; s < record.slices.size(); ++s)
    for (uint32_t f = 0; f < record.slices[s].length; ++f) file.samples.push_back(QlpSoundValue(s, f));
  file.signature = "QLP ";
  // The record is serialised here, so later changes to it reach the file only if its Bytes() is
  // assigned again.
  file.record = record.Bytes();
  return file;
}

// ---------------------------------------------------------------- SNP

struct TSnpSlice {
  uint32_t flags;  // bit 7 selected, bits 0-6 state
  uint32_t position;
  int32_t strength;
};

struct TSnpRecord {
  uint32_t magic = 0xD1DADED0;
  uint32_t major = 1, minor = 0;
  uint32_t numerator = 4, denominator = 4, bars = 0, beats = 1;
  uint32_t tempo = 100000;
  uint32_t transmitAsSlices = 0, silenceSelected = 1, tempoGiven = 0;
  uint32_t stretchIndex = 7, sensitivityTimes10 = 455;
  int64_t sliceCount = -1;
  std::vector<TSnpSlice> slices;
  int64_t cut = 0;

  TBytes Bytes() const {
    TBytes b;
    U32(b, magic);
    U8(b, major);
    U8(b, minor);
    U8(b, numerator);
    U8(b, denominator);
    // The bar count is split: its low byte goes to offset 8 and its high byte to offset 22, behind
    // the sensitivity. 300 bars = 0x012C puts 2C at 8 and 01 at 22.
    U8(b, bars & 0xFF);
    U8(b, beats);
    U32(b, tempo);
    U8(b, 0);
    U8(b, transmitAsSlices);
    U8(b, silenceSelected);
    U8(b, tempoGiven);
    U16(b, stretchIndex);
    U16(b, sensitivityTimes10);
    U8(b, bars >> 8);
    // Zeros fill up to the slice count at offset 158; the slices follow from 160 at 8 bytes each,
    // so four of them end the record at 192.
    b.resize(158, 0);
    U16(b, sliceCount < 0 ? static_cast<uint32_t>(slices.size()) : static_cast<uint32_t>(sliceCount));
    for (const TSnpSlice& s : slices) {
      U8(b, s.flags);
      U32(b, s.position);
      U8(b, 0);
      U16(b, static_cast<uint16_t>(s.strength));
    }
    b.resize(b.size() - static_cast<size_t>(cut));
    return b;
  }
};

// One beat of a 16-bit mono loop of 16000 frames looping from 1000 to 15000.
inline TAiffFile MakeSnpFile(TSnpRecord& record, int32_t frames = 16000) {
  // The caller's slices are replaced and its other fields kept. The second slice is the selected
  // one: 0x81 is bit 7 plus state 1.
  record.slices = {{0x00, 0, 30000}, {0x81, 2000, 20000}, {0x02, 4000, 10000}, {0x05, 6000, 5000}};
  TAiffFile file;
  for (int32_t i = 0; i < frames; ++i)
    file.samples.push_back(static_cast<int32_t>(20000 * std::sin(i * 0.01)));
  file.hasInstrument = true;
  file.sustainMode = 1;
  file.sustainBegin = 1;
  file.sustainEnd = 2;
  file.hasMarkers = true;
  // The ids match sustainBegin and sustainEnd above. The end is computed unsigned, so a loop
  // shorter than 1000 frames needs its markers set afterwards.
  file.markers = {{1, 1000, "start"}, {2, static_cast<uint32_t>(frames) - 1000, "end"}};
  file.signature = "Snip";
  file.record = record.Bytes();
  return file;
}

}  // namespace NSSliceFileWriters
