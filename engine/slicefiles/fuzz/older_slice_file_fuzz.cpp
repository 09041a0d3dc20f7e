// Fuzzed QLP and SNP files, seeded with files of the test writers; the
// application records are read on their own too, so damage the kind test
// turns away still reaches them.
#include "engine/slicefiles/OlderSliceFiles.h"
#include "engine/slicefiles/fuzz/FileFuzzHarness.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "platform/lumcommon/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace NSSliceFileWriters;
  TQlpRecord qlpRecord;
  qlpRecord.loopTicks = 1920;
  qlpRecord.slices = {{0, 300, 0}, {300, 200, 480}, {250, 400, 960}, {650, 100, 960}};
  TAiffFile qlp;
  for (int i = 0; i < 750; ++i) qlp.samples.push_back(i * 37 % 20000 - 10000);
  qlp.signature = "QLP ";
  qlp.record = qlpRecord.Bytes();
  TSnpRecord snpRecord;
  snpRecord.tempoGiven = 1;
  TAiffFile snp = MakeSnpFile(snpRecord, 1500);
  TSnpRecord regionRecord;
  TAiffFile region = MakeSnpFile(regionRecord, 900);
  region.sustainMode = 0;
  region.longComm = true;
  region.markers = {{1, 100, "a"}, {2, 800, "b"}};
  NSFuzzSeeds::WriteSeedsIntoEmptyCorpora(*argc, *argv, {qlp.Bytes(), snp.Bytes(), region.Bytes()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NSSliceFileFuzz::ReadEverything(data, size);
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(size), data);
  try {
    ReadQlpApplicationRecord(media);
  } catch (const std::exception&) {
  }
  try {
    ReadSnpApplicationRecord(media);
  } catch (const std::exception&) {
  }
  try {
    ReadAiffSoundFormat(media);
  } catch (const std::exception&) {
  }
  return 0;
}
