// Runs every reading operation of a slice-loop file on fuzzed bytes: each
// answers its result or one of its failures, never more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "engine/DSPTables.h"
#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/SniporaFile.h"
#include "foundation/corvane/Media.h"
#include "foundation/startup/ExceptionStartUp.h"

namespace NSSliceFileFuzz {

class CStoppingOperation final : public ISampleReadProgress {
 public:
  explicit CStoppingOperation(int stopAfter) : fStopAfter(stopAfter) {}
  void SetProgress(std::int32_t) override { ++fReports; }
  bool IsStopRequested() override { return fStopAfter >= 0 && fReports > fStopAfter; }
  void Finish() override {}

 private:
  int fStopAfter;
  int fReports = 0;
};

// A loop may legally be a gigabyte long; the fuzzer's memory limit is not.
constexpr std::int32_t kMaxFuzzFrames = 1 << 22;

inline void ReadEverything(const std::uint8_t* data, std::size_t size) {
  static NSSnipora::CExceptionStartUp startUp;
  // Keeps the tables of the sequencer's rate built between runs.
  static const bool tables = (GetDSPTablesCache().Acquire(44100), true);
  static std::unique_ptr<CABCWaveSample> spare(CreateWaveSample(44100, 4000, false, 16));
  static CSniporaSequencer sequencer(spare.get());
  (void)tables;
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(size), data);
  std::unique_ptr<CSniporaFile> file;
  try {
    file = std::make_unique<CSniporaFile>(media);
  } catch (const std::exception&) {
    return;
  }
  std::unique_ptr<CABCWaveSample> sample;
  if (file->GetSoundFormat().fFrameCount <= kMaxFuzzFrames) {
    CStoppingOperation operation(size % 7 == 0 ? 1 : -1);
    try {
      sample.reset(file->ReadSampleData(&operation));
    } catch (const std::exception&) {
    }
  }
  CSliceSequence slices(sample ? sample.get() : spare.get());
  try {
    file->ReadSlices(slices);
  } catch (const std::exception&) {
  }
  try {
    file->ReadSequencerSettings(sequencer);
  } catch (const std::exception&) {
  }
  TSliceFileDocumentSettings settings;
  try {
    file->ReadDocumentSettings(settings);
  } catch (const std::exception&) {
  }
}

}  // namespace NSSliceFileFuzz
