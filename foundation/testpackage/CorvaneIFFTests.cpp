/*
 * Builds a small nested chunk image in memory, then walks it again by id and throws as soon as a
 * form, list or chunk is not found. Writer and reader share nothing but the media, so both must be
 * given the same big-endian size flag. Chunk contents are read but not compared: a pass shows that
 * the structure can be found, not that the bytes match.
 */
#include "foundation/testpackage/CorvaneIFFTests.h"

#include <cstdint>
#include <vector>

#include "foundation/corvane/chunks/IFF.h"

namespace NSTestPackage {

using namespace NSCorvane;

void CIFFTests::Test1() {
  COwnedMemoryMedia media(10);
  WriteTestImage(media);
  ReadTestImage(media);
}

void CIFFTests::WriteTestImage(CMedia& media) {
  CIFFWriter2 top(media, kIFFBigEndianSizes);
  const TIFFChunkInfo form = top.BeginForm(MakeFourCharCode("Tuta"));
  {
    CIFFWriter2 formWriter(top, form);

    const TIFFChunkInfo list1 = formWriter.BeginList(MakeFourCharCode("Lst1"));
    {
      CIFFWriter2 listWriter(formWriter, list1);
      const uint8_t chunk1[] = {1, 2};
      const uint8_t chunk2[] = {3, 4, 5};
      const uint8_t chunk3[] = {6, 7, 8, 9};
      listWriter.WriteChunk(MakeFourCharCode("Cnk1"), sizeof chunk1, chunk1);
      listWriter.WriteChunk(MakeFourCharCode("Cnk2"), sizeof chunk2, chunk2);
      listWriter.WriteChunk(MakeFourCharCode("Cnk3"), sizeof chunk3, chunk3);
    }
    // The length leaves out the list's own 12-byte header: 8 + 2, then 8 + 3 + 1 pad byte, then 8
    // + 4 make 34.
    formWriter.EndChunk(list1, 34);

    const TIFFChunkInfo list2 = formWriter.BeginList(MakeFourCharCode("Lst2"));
    formWriter.EndChunk(list2, 0);

    const TIFFChunkInfo list3 = formWriter.BeginList(MakeFourCharCode("Lst3"));
    const uint8_t chunk4[] = {10, 11, 12, 13, 14};
    // Goes through the form's writer while Lst3 is still open, so it lands inside that list; 8 + 5
    // + 1 pad byte give the 14 below.
    formWriter.WriteChunk(MakeFourCharCode("Cnk4"), sizeof chunk4, chunk4);
    formWriter.EndChunk(list3, 14);
  }
  // Right only while the media holds nothing but this image: 96 - 12 = 84.
  top.EndChunk(form, media.GetSize() - 12);
}

namespace {

void ReadWholeChunk(CIFFReader2& reader, uint32_t id) {
  TIFFChunkInfo chunk;
  if (!reader.FindChunk(id, chunk)) throw std::exception();
  std::vector<uint8_t> data(size_t(chunk.GetDataSize()));
  reader.ReadChunkData(chunk, data.data());
}

template <class Find>
TIFFChunkInfo FindOrFail(Find find) {
  TIFFChunkInfo chunk;
  if (!find(chunk)) throw std::exception();
  return chunk;
}

}  // namespace

void CIFFTests::ReadTestImage(CMedia& media) {
  CIFFReader2 top(media, kIFFBigEndianSizes);
  const TIFFChunkInfo form =
      FindOrFail([&](TIFFChunkInfo& c) { return top.FindForm(MakeFourCharCode("Tuta"), c); });
  CIFFReader2 formReader(top, form);

  const TIFFChunkInfo list1 =
      FindOrFail([&](TIFFChunkInfo& c) { return formReader.FindList(MakeFourCharCode("Lst1"), c); });
  {
    CIFFReader2 listReader(formReader, list1);
    ReadWholeChunk(listReader, MakeFourCharCode("Cnk1"));
    ReadWholeChunk(listReader, MakeFourCharCode("Cnk2"));
    ReadWholeChunk(listReader, MakeFourCharCode("Cnk3"));
  }
  // Only its presence matters; this list has no chunks to read.
  FindOrFail([&](TIFFChunkInfo& c) { return formReader.FindList(MakeFourCharCode("Lst2"), c); });
  const TIFFChunkInfo list3 =
      FindOrFail([&](TIFFChunkInfo& c) { return formReader.FindList(MakeFourCharCode("Lst3"), c); });
  CIFFReader2 listReader(formReader, list3);
  ReadWholeChunk(listReader, MakeFourCharCode("Cnk4"));
}

}  // namespace NSTestPackage
