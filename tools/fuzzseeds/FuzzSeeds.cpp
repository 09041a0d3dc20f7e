// Writes the seed corpora of the fuzz targets whose inputs our own writers
// and resources make: valid inputs of every kind each target reads, so that a
// short fuzz run starts deep inside the formats instead of at their first
// byte. The seeds are kept in the repository (fuzz/seeds/<target>/); a test
// checks that those of the writers are still what they write (the others are
// snapshots of resources that change with the program).
// Usage: snipora_fuzz_seeds OUTPUT_DIR SOURCE_DIR [PICTURES_DIR]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/chunks/IFF.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/tempomap/TempoMap.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

void Write(const fs::path& file, const TBytes& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TBytes Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TBytes Take(NSCorvane::COwnedMemoryMedia& media) {
  return TBytes(media.GetData(), media.GetData() + media.GetSize());
}

constexpr std::uint32_t Tag(const char (&t)[5]) {
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// A group with plain chunks and a nested list, big-endian sizes.
TBytes NestedChunks() {
  NSCorvane::COwnedMemoryMedia media;
  NSCorvane::CIFFWriter2 top(media, NSCorvane::kIFFBigEndianSizes);
  const NSCorvane::TIFFChunkInfo form = top.BeginForm(Tag("TEST"));
  std::int64_t formData = 0;
  {
    NSCorvane::CIFFWriter2 inside(top, form);
    formData += inside.WriteChunk(Tag("HEAD"), 5, "head!");
    const NSCorvane::TIFFChunkInfo list = inside.BeginList(Tag("ITEM"));
    std::int64_t listData = 0;
    {
      NSCorvane::CIFFWriter2 items(inside, list);
      const std::uint8_t bytes[3] = {0x00, 0x7F, 0x80};
      for (int i = 1; i <= 3; ++i) listData += items.WriteChunk(Tag("DATA"), i, bytes);
    }
    inside.EndChunk(list, listData);
    formData += 12 + listData;
  }
  top.EndChunk(form, formData);
  return Take(media);
}

// A short WAVE file: little-endian sizes in a RIFF group.
TBytes WaveChunks() {
  NSCorvane::COwnedMemoryMedia media;
  NSCorvane::CRIFFWriter2 top(media);
  const NSCorvane::TIFFChunkInfo riff = top.OpenRIFF(Tag("WAVE"));
  std::int64_t data = 0;
  {
    NSCorvane::CRIFFWriter2 inside(top, riff);
    const std::uint8_t format[16] = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0};
    data += inside.WriteChunk(Tag("fmt "), 16, format);
    std::uint8_t frames[64];
    for (int i = 0; i < 64; ++i) frames[i] = static_cast<std::uint8_t>(i * 37);
    data += inside.WriteChunk(Tag("data"), 63, frames);
  }
  top.EndChunk(riff, data);
  return Take(media);
}

void ChunkSeeds(const fs::path& out) {
  Write(out / "nested.iff", NestedChunks());
  Write(out / "short.wav", WaveChunks());
  Write(out / "loop_mono_16.ql2", NSSliceFileWriters::MakeQLP2Loop(1, 3, 600).Bytes());
  Write(out / "loop_stereo_24.ql2", NSSliceFileWriters::MakeQLP2Loop(2, 4, 400).Bytes());
  NSSliceFileWriters::TSnpRecord snp;
  Write(out / "older.snp", NSSliceFileWriters::MakeSnpFile(snp, 800).Bytes());
}

void MediaStringSeeds(const fs::path& out) {
  const std::string latin = "Drum Loop \xE9";
  NSCorvane::COwnedMemoryMedia classic;
  classic.WriteBigEndian32(static_cast<std::uint32_t>(latin.size()));
  classic.Write(static_cast<std::int64_t>(latin.size()), latin.data());
  classic.WriteBigEndian32(0);
  Write(out / "classic.bin", Take(classic));
  const std::string utf8 =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x8E\xB5";
  NSCorvane::COwnedMemoryMedia current;
  current.WriteBigEndian32(0xFFFFFFFF);
  NSCorvane::TVersion(1, 0).WriteTo(current);
  current.WriteBigEndian32(static_cast<std::uint32_t>(utf8.size()));
  current.Write(static_cast<std::int64_t>(utf8.size()), utf8.data());
  Write(out / "current.bin", Take(current));
  NSCorvane::COwnedMemoryMedia version;
  NSCorvane::TVersion(2, 5, 1).WriteTo(version);
  Write(out / "version.bin", Take(version));
}

void TempoMapSeeds(const fs::path& out) {
  Write(out / "one_tempo.bin", NSTempoMap::WriteTempoMapBlob(NSTempoMap::CTempoMap(120000, 480), 0));
  Write(out / "three_tempi.bin",
        NSTempoMap::WriteTempoMapBlob(NSTempoMap::CTempoMap({{0, 90000}, {1920, 140000}, {7680, 60500}}, 960),
                                      7));
}

// The application's own texts: alert markup, parameters, menu grammar.
void TextSeeds(const fs::path& source, const fs::path& out) {
  for (const char* text : {"SALR/129/1953.txt", "SALR/129/2200.txt", "SMNU/128/11.txt", "SSTR/129/954.txt"}) {
    const fs::path file = source / "resources" / "texts" / text;
    std::string name = text;
    std::replace(name.begin(), name.end(), '/', '_');
    Write(out / name, Read(file));
  }
  // An 80-bit float of a sample rate, as AIFF files carry it, before text.
  TBytes rate = NSSliceFileWriters::Extended(44100);
  const std::string tail = "44100 Hz";
  rate.insert(rate.end(), tail.begin(), tail.end());
  Write(out / "extended_rate.bin", rate);
}

// Each window of our nibs as the window the fuzz target asks for ("W").
void NibSeeds(const std::vector<fs::path>& nibs, const fs::path& out) {
  for (const fs::path& nib : nibs) {
    const TBytes bytes = Read(nib);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t table = text.find("name=\"nameTable\"");
    if (table == std::string::npos) continue;
    int index = 0;
    for (std::size_t at = text.find("<string>", table); at != std::string::npos;
         at = text.find("<string>", at + 1)) {
      const std::size_t end = text.find("</string>", at);
      if (end == std::string::npos) break;
      const std::string name = text.substr(at + 8, end - at - 8);
      if (name == "Files Owner") continue;
      const std::string renamed = text.substr(0, at + 8) + "W" + text.substr(end);
      std::string stem = nib.parent_path().stem().string();
      std::replace(stem.begin(), stem.end(), ' ', '_');
      Write(out / (stem + "_" + std::to_string(index++) + ".xib"), TBytes(renamed.begin(), renamed.end()));
    }
  }
}

void XMLSeeds(const std::vector<fs::path>& nibs, const fs::path& out) {
  for (const fs::path& nib : nibs) {
    std::string stem = nib.parent_path().stem().string();
    std::replace(stem.begin(), stem.end(), ' ', '_');
    Write(out / (stem + ".xml"), Read(nib));
  }
  const std::string small =
      "<?xml version=\"1.0\"?>\n<a x=\"1\" y='&lt;2&gt;'><b>text &amp; more</b><!-- note --><c/>"
      "<![CDATA[raw <data>]]></a>\n";
  Write(out / "entities.xml", TBytes(small.begin(), small.end()));
}

// Pictures of the skin as the build renders them, of each shape: a filmstrip
// row, meters, a logo, slice markers and small symbols.
void PictureSeeds(const fs::path& pictures, const fs::path& out) {
  for (const char* name : {"CheckOK", "CompressorMeter", "PeakMeterMono", "LabelEQ", "SliceLocked",
                           "TBPlayStop_Mac", "ZoomOutSymbol", "NavigatorShadow_Top"}) {
    const fs::path file = pictures / (std::string(name) + ".png");
    if (fs::exists(file)) Write(out / file.filename(), Read(file));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR SOURCE_DIR [PICTURES_DIR]\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1], source = argv[2];
  const std::vector<fs::path> nibs = {
      source / "resources" / "Snipora dialogs.nib" / "objects.xib",
      source / "resources" / "SMacCorvane.nib" / "objects.xib",
      source / "gui" / "glue" / "tests" / "WidgetGallery.nib" / "objects.xib"};
  ChunkSeeds(out / "chunk_readers");
  MediaStringSeeds(out / "media_string");
  TempoMapSeeds(out / "tempomap_blob");
  TextSeeds(source, out / "corvane_text_media");
  NibSeeds(nibs, out / "nib_reader");
  XMLSeeds(nibs, out / "xml_reader");
  if (argc > 3) PictureSeeds(argv[3], out / "png_glue");
  return 0;
}
