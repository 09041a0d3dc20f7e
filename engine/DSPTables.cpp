/*
 * Fills the lookup tables for resampling, pitch steps and envelopes, and keeps one per-rate set
 * for each sample rate in use by counting its users. The first CDSPTables constructed also fills
 * the two static arrays that all rates share; they hold zeros until then. Users call Acquire, Find
 * and Release in that order, and the pointer from Find dies with the last Release of its rate.
 */
#include "engine/DSPTables.h"

#include "foundation/vorlith/Vorlith.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

float sInterpolationTable[CDSPTables::kInterpolationSize];
int32_t sPitchTable[CDSPTables::kPitchTableSize];
std::once_flag sSharedTablesBuilt;

void BuildInterpolationTable() {
  float* t = sInterpolationTable;
  const int centre = 768;
  t[centre] = 1.0f;
  // The steps are the single-precision pi split into 256ths and 768ths,
  // accumulated in double so the table is reproducible bit for bit.
  const double xStep = 0.012271846644580364;
  const double aStep = 0.004090615548193455;
  double x = 0.012271846644580364;
  // The sinc is shaped by a Hamming window: a starts one step past pi, where the window is 1, and
  // the window falls to about 0.08 at the table's ends.
  double a = 3.1456833565607667;
  for (int k = 1; k < centre; ++k) {
    const float value = static_cast<float>(std::sin(x) / x * (0.54 - 0.46 * std::cos(a)));
    t[centre + k] = value;
    t[centre - k] = value;
    x += xStep;
    a += aStep;
  }
  // Entry 0 has no mirror, as its partner would be entry 1536, one past the end.
  t[0] = 0.0f;
  // Each phase must sum to exactly one so that a constant signal passes at
  // unity gain whatever the fraction.
  for (int p = 0; p < CDSPTables::kInterpolationPhases; ++p) {
    double sum = 0.0;
    for (int j = 0; j < CDSPTables::kInterpolationTaps; ++j) sum += t[p + 256 * j];
    const float h = static_cast<float>((1.0 - sum) / 6.0);
    for (int j = 0; j < CDSPTables::kInterpolationTaps; ++j) t[p + 256 * j] += h;
  }
}

void BuildPitchTable() {
  const double base = std::pow(2.0, 0.0008333333333333334);
  const double e = std::pow(base, 12900.0);
  // This scale puts 16384, a step of one, at index 12900. An octave up, entry 14100, holds 32768,
  // while entry 0 rounds 9.51 to 10.
  const double unity = 16384.0 / e;
  sPitchTable[0] = static_cast<int32_t>(0.5 + unity);
  for (int n = 1; n < CDSPTables::kPitchTableSize; ++n)
    sPitchTable[n] = static_cast<int32_t>(std::pow(base, n) * unity + 0.5);
}

}  // namespace

CDSPTables::CDSPTables(uint32_t sampleRateHz)
    : fSampleRate(sampleRateHz),
      fRateTable(new float[kTableSize]),
      fTimeTable(new float[kTableSize]),
      fDecayTable(new float[kTableSize]) {
  std::call_once(sSharedTablesBuilt, [] {
    BuildInterpolationTable();
    BuildPitchTable();
  });

  // At 44100 Hz a 64-frame block lasts about 1.451 ms. Setting 0 takes 0.1 ms, so its rate is
  // about 14.5: rates are not limited to 1.
  const float blockMs = 1000.0f / (static_cast<float>(sampleRateHz) * 0.015625f);
  for (int i = 0; i < kTableSize; ++i) {
    const double x = static_cast<double>(static_cast<float>(i) * 0.0009765625f) * 100.0;
    fTimeTable[i] = static_cast<float>(std::pow(1.1, x) * 4.0 - 3.9);
    fRateTable[i] = 1.0f / (fTimeTable[i] / blockMs);
    fDecayTable[i] = static_cast<float>(std::pow(0.25, static_cast<double>(fRateTable[i])));
  }
  // The top setting means "hold": no decay at all.
  fDecayTable[kTableSize - 1] = 1.0f;
}

CDSPTables::~CDSPTables() = default;

float CDSPTables::GetEnvelopeTimeMs(int32_t index) const {
  return fTimeTable[std::clamp<int32_t>(index, 0, kTableSize - 1)];
}

const float* CDSPTables::GetInterpolationTable() { return sInterpolationTable; }

const int32_t* CDSPTables::GetPitchTable() { return sPitchTable; }

CDSPTablesCache::~CDSPTablesCache() {
  while (!fEntries.empty()) {
    delete fEntries.back();
    fEntries.pop_back();
  }
}

void CDSPTablesCache::Acquire(uint32_t sampleRateHz) {
  for (CDSPTables* entry : fEntries) {
    if (entry->fSampleRate == sampleRateHz) {
      ++entry->fUseCount;
      return;
    }
  }
  // Room is made first so that push_back cannot throw after release() has given up ownership,
  // which would leak the tables.
  fEntries.reserve(fEntries.size() + 1);
  auto tables = std::make_unique<CDSPTables>(sampleRateHz);
  tables->fUseCount = 1;
  fEntries.push_back(tables.release());
}

CDSPTables* CDSPTablesCache::Find(uint32_t sampleRateHz) const {
  for (CDSPTables* entry : fEntries)
    if (entry->fSampleRate == sampleRateHz) return entry;
  // Answering some other rate's tables would silently detune playback.
  throw NSVorlith::XInvariantCorrupt(std::string());
}

void CDSPTablesCache::Release(uint32_t sampleRateHz) {
  for (auto it = fEntries.begin(); it != fEntries.end();) {
    CDSPTables* entry = *it;
    // The rate is tested first, so entries of other rates keep their counts.
    if (entry->fSampleRate == sampleRateHz && --entry->fUseCount <= 0) {
      it = fEntries.erase(it);
      delete entry;
    } else
      ++it;
  }
}

CDSPTablesCache& GetDSPTablesCache() {
  static CDSPTablesCache sCache;
  return sCache;
}
