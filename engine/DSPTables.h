// Precomputed tables of the sampler, the rate converter and the envelope
// settings: per-rate envelope times, rates and decay factors, plus the
// process-wide interpolation and pitch tables. Built on the main thread; the
// audio thread only reads tables that already exist.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CDSPTables {
 public:
  static constexpr int kTableSize = 1024;
  static constexpr int kInterpolationPhases = 256;
  static constexpr int kInterpolationTaps = 6;
  static constexpr int kInterpolationSize = kInterpolationPhases * kInterpolationTaps;
  static constexpr int kPitchTableSize = 19200;
  // Index of zero cents in the pitch table.
  static constexpr int kPitchZeroIndex = 12900;

  explicit CDSPTables(uint32_t sampleRateHz);
  virtual ~CDSPTables();
  CDSPTables(const CDSPTables&) = delete;
  CDSPTables& operator=(const CDSPTables&) = delete;

  uint32_t GetSampleRate() const { return fSampleRate; }
  int32_t GetUseCount() const { return fUseCount; }

  // Share of the envelope covered per 64-frame block, by setting.
  const float* GetRateTable() const { return fRateTable.get(); }
  // Per-block factor that reaches 0.25 after the setting's time.
  const float* GetDecayTable() const { return fDecayTable.get(); }
  // Envelope time of a setting (0..1023) in milliseconds.
  float GetEnvelopeTimeMs(int32_t index) const;

  // 256 phases of 6 taps: tap j of phase p is entry p + 256 * j.
  static const float* GetInterpolationTable();
  // Step factors with 14 fraction bits, indexed by cents + 12900.
  static const int32_t* GetPitchTable();

 private:
  friend class CDSPTablesCache;

  int32_t fUseCount = 0;
  uint32_t fSampleRate;
  std::unique_ptr<float[]> fRateTable;
  std::unique_ptr<float[]> fTimeTable;
  std::unique_ptr<float[]> fDecayTable;
};

// The one process-wide, reference-counted set of per-rate tables. Every
// Acquire is paired with one Release by its user.
class CDSPTablesCache {
 public:
  CDSPTablesCache() = default;
  virtual ~CDSPTablesCache();
  CDSPTablesCache(const CDSPTablesCache&) = delete;
  CDSPTablesCache& operator=(const CDSPTablesCache&) = delete;

  void Acquire(uint32_t sampleRateHz);
  // The tables of an acquired rate; a rate nobody acquired raises
  // XInvariantCorrupt rather than answering another rate's tables.
  CDSPTables* Find(uint32_t sampleRateHz) const;
  void Release(uint32_t sampleRateHz);

  size_t GetEntryCount() const { return fEntries.size(); }

 private:
  std::vector<CDSPTables*> fEntries;
};

CDSPTablesCache& GetDSPTablesCache();
