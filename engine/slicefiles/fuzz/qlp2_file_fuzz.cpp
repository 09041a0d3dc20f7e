// Fuzzed QLP2 files, seeded with loops of the test writer.
#include "engine/slicefiles/fuzz/FileFuzzHarness.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "platform/lumcommon/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace NSSliceFileWriters;
  // Between them the seeds cover one and two channels, depth codes 3 and 5, the optional SNPX
  // chunk and HEAD versions 2.0, 1.0 and 1.5.
  TQLP2File mono = MakeQLP2Loop(1, 3, 1200);
  mono.hasExtra = true;
  TQLP2File stereo = MakeQLP2Loop(2, 5, 600);
  stereo.version = NSSliceFileBytes::Version(1, 0);
  TQLP2File older = MakeQLP2Loop(1, 5, 300);
  // Only HEAD gets the older version; the SNIP chunk keeps its own, still 2.0.
  older.version = NSSliceFileBytes::Version(1, 5);
  older.unitByte = 12;
  NSFuzzSeeds::WriteSeedsIntoEmptyCorpora(*argc, *argv, {mono.Bytes(), stereo.Bytes(), older.Bytes()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NSSliceFileFuzz::ReadEverything(data, size);
  return 0;
}
