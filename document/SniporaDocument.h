// One open loop: its sample (24-bit as read, 16-bit after a conversion), its slices, the sequencer that holds
// every playback parameter and plays the loop, and the undo history. Every edit passes through here as a
// transaction of changes; the document records it as an undo step and then tells its listeners, per kind of
// change, what to refresh. The main window, its toolbars and the waveform editor are the listeners. Main
// thread only; the audio thread reaches only the sequencer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Exporter.h"
#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/Time.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/undo/UndoPackage.h"

namespace NSCorvane {
class CMedia;
}

namespace NSSnipora {

class CSniporaDocument;

// Told after each edit, undo, redo or play command what to refresh; each
// operation is called at most once per notification, in this order.
class IDocumentListener {
 public:
  virtual void OnParametersChanged() = 0;
  virtual void OnSlicesChanged() = 0;
  virtual void OnWaveSampleChanged() = 0;
  virtual void OnViewAttributesChanged() = 0;
  virtual void OnUndoHistoryChanged() = 0;
  virtual void OnNameOrModifiedChanged() = 0;
  virtual void OnPlaybackStateChanged() = 0;

 protected:
  ~IDocumentListener() = default;
};

// Ruler units and edit tools of the waveform editor.
inline constexpr int32_t kRulerUnitTime = 286;
inline constexpr int32_t kRulerUnitSamples = 287;
inline constexpr int32_t kRulerUnitBarsAndBeats = 288;
inline constexpr int32_t kEditToolFirst = 685;
inline constexpr int32_t kEditToolLast = 688;

// What the document last started playing.
enum EPlaybackMode : uint32_t {
  kPlaybackStopped = 0,
  kPlaybackLoop = 1,
  kPlaybackCurrentSlice = 2,
  kPlaybackPreviousSlice = 3,
  kPlaybackNextSlice = 4,
  kPlaybackPickedSlice = 5,
};

// View settings that are never undoable.
struct TDocumentViewAndEditAttributes {
  int32_t fRulerUnit = kRulerUnitTime;
  int32_t fEditTool = kEditToolFirst;

  void SetRulerUnit(int32_t unit) { fRulerUnit = unit; }
  void SetEditTool(int32_t tool) { fEditTool = tool; }
  bool operator==(const TDocumentViewAndEditAttributes&) const = default;
};

// The undoable musical settings of the loop, as one snapshot.
struct TDocumentParameters {
  bool fTransmitAsSlices = true;
  bool fSilenceSelected = false;
  bool fPreview = false;
  int32_t fNumerator = 4;
  int32_t fDenominator = 4;
  int32_t fBars = 0;
  int32_t fBeats = 0;
  int16_t fPitchCents = 0;
  int32_t fPreviewTempoMilliBpm = 130000;
  int32_t fLoopStartFrame = 0;
  int32_t fLoopEndFrame = 0;
  bool fEnvelopeOn = false;
  int16_t fEnvelopeAttack = 0;
  int16_t fEnvelopeDecay = 0;
  int16_t fEnvelopeStretch = 0;

  void ReadFromDocument(const CSniporaDocument& document);
  void SetTransmitAsSlices(bool on) { fTransmitAsSlices = on; }
  void SetSilenceSelected(bool on) { fSilenceSelected = on; }
  void SetPreview(bool on) { fPreview = on; }
  void SetTimeSignature(int32_t numerator, int32_t denominator) {
    fNumerator = numerator;
    fDenominator = denominator;
  }
  void SetBars(int32_t bars) { fBars = bars; }
  void SetBeats(int32_t beats) { fBeats = beats; }
  void SetPitch(int32_t cents) { fPitchCents = static_cast<int16_t>(cents); }
  void SetPreviewTempo(int32_t milliBpm) { fPreviewTempoMilliBpm = milliBpm; }
  void SetLoopStart(int32_t frame) { fLoopStartFrame = frame; }
  void SetLoopEnd(int32_t frame) { fLoopEndFrame = frame; }
  void SetEnvelopeOn(bool on) { fEnvelopeOn = on; }
  void SetEnvelopeAttack(int32_t v) { fEnvelopeAttack = static_cast<int16_t>(v); }
  void SetEnvelopeDecay(int32_t v) { fEnvelopeDecay = static_cast<int16_t>(v); }
  void SetEnvelopeStretch(int32_t v) { fEnvelopeStretch = static_cast<int16_t>(v); }
  bool operator==(const TDocumentParameters&) const = default;
};

// The undoable effect settings: gain, compressor and equalizer.
struct TDocumentEffectParameters {
  int16_t fGain = 1000;
  bool fCompressorOn = false;
  int16_t fCompressorThreshold = 0;
  int16_t fCompressorRatio = 0;
  int16_t fCompressorAttack = 0;
  int16_t fCompressorRelease = 0;
  bool fEqOn = false;
  int16_t fEqLowCut = 0;
  int16_t fEqLowFrequency = 0;
  int16_t fEqLowQ = 0;
  int16_t fEqLowGain = 0;
  int16_t fEqHighFrequency = 0;
  int16_t fEqHighQ = 0;
  int16_t fEqHighGain = 0;
  int16_t fEqHighCut = 0;

  void ReadFromDocument(const CSniporaDocument& document);
  void SetGain(int32_t v) { fGain = static_cast<int16_t>(v); }
  void SetCompressorOn(bool on) { fCompressorOn = on; }
  void SetCompressorThreshold(int32_t v) { fCompressorThreshold = static_cast<int16_t>(v); }
  void SetCompressorRatio(int32_t v) { fCompressorRatio = static_cast<int16_t>(v); }
  void SetCompressorAttack(int32_t v) { fCompressorAttack = static_cast<int16_t>(v); }
  void SetCompressorRelease(int32_t v) { fCompressorRelease = static_cast<int16_t>(v); }
  void SetEqOn(bool on) { fEqOn = on; }
  void SetEqLowCut(int32_t v) { fEqLowCut = static_cast<int16_t>(v); }
  void SetEqLowFrequency(int32_t v) { fEqLowFrequency = static_cast<int16_t>(v); }
  void SetEqLowQ(int32_t v) { fEqLowQ = static_cast<int16_t>(v); }
  void SetEqLowGain(int32_t v) { fEqLowGain = static_cast<int16_t>(v); }
  void SetEqHighFrequency(int32_t v) { fEqHighFrequency = static_cast<int16_t>(v); }
  void SetEqHighQ(int32_t v) { fEqHighQ = static_cast<int16_t>(v); }
  void SetEqHighGain(int32_t v) { fEqHighGain = static_cast<int16_t>(v); }
  void SetEqHighCut(int32_t v) { fEqHighCut = static_cast<int16_t>(v); }
  bool operator==(const TDocumentEffectParameters&) const = default;
};

// The sample count and data size of an export as the loop information
// dialog shows them: recomputed at most every 30 units of absolute time, so
// that dragging a control does not render the loop on every step.
class CExportStatistics {
 public:
  CExportStatistics(const CSniporaSequencer& sequencer, const bool* transmitAsSlices);
  virtual ~CExportStatistics();
  CExportStatistics(const CExportStatistics&) = delete;
  CExportStatistics& operator=(const CExportStatistics&) = delete;

  void MarkDirty();
  // Recomputes now when something changed since the last computation.
  void Refresh();
  int32_t GetSliceCount();
  int32_t GetDataSize();
  int32_t GetComputedSliceCount() const { return fComputedCount; }

 private:
  bool IsDue() const;

  const CSniporaSequencer& fSequencer;
  const bool* fTransmitAsSlices;
  bool fDirty = true;
  NSCorvane::TAbsoluteTime fTime = 0;
  int32_t fComputedCount = 0;
  int32_t fComputedSize = 0;
  int32_t fHandedOutCount = 0;
  int32_t fHandedOutSize = 0;
  int32_t fTablesRate = 0;
};

class CSniporaDocument final : public IAudioCardManagerListener, public IWavePlayerListener {
 public:
  static constexpr uint64_t kMaximumUndoSteps = 10;

  // Takes the sample (the caller's pointer is left empty). The medium is a
  // slice-loop file whose slices and settings the document takes, or a plain
  // sound file whose sample the caller has read: then the loop keeps the
  // defaults and its transients are analysed once.
  CSniporaDocument(std::unique_ptr<CABCWaveSample>& sample, const TUTF16String& name,
                   NSCorvane::CMedia& media);
  CSniporaDocument(std::unique_ptr<C24BitWaveSample>& sample, const TUTF16String& name,
                   NSCorvane::CMedia& media);
  ~CSniporaDocument();
  CSniporaDocument(const CSniporaDocument&) = delete;
  CSniporaDocument& operator=(const CSniporaDocument&) = delete;

  // Listeners (not owned).
  void AddListener(IDocumentListener* listener);
  void RemoveListener(IDocumentListener* listener);
  void NotifyListeners();

  // Undo.
  void RecordUndoStep(NSUndoPackage::VTransaction& transaction, const TUTF16String& name,
                      const TUTF16String& key);
  void ApplyChangesWithoutUndo(NSUndoPackage::VTransaction& transaction);
  void Undo();
  void Redo();
  bool CanUndo() const { return fHistory.CanUndo(); }
  bool CanRedo() const { return fHistory.CanRedo(); }
  TUTF16String GetUndoName() const;
  TUTF16String GetRedoName() const;
  void ClearUndoMergeKey() { fHistory.ClearMergeKey(); }
  bool IsModified() const;
  const NSUndoPackage::VUndoHistory& GetUndoHistory() const { return fHistory; }

  // Snapshots and swaps; the changes call these only.
  void ApplyParameters(const TDocumentParameters& parameters);
  void ApplyEffectParameters(const TDocumentEffectParameters& parameters);
  void SetViewAndEditAttributes(const TDocumentViewAndEditAttributes& attributes);
  void SwapSliceSequence(std::unique_ptr<CSliceSequence>& sequence);
  void SwapWaveSample(std::unique_ptr<CABCWaveSample>& sample);
  void SwapWaveSampleAndSlices(std::unique_ptr<CABCWaveSample>& sample,
                               std::unique_ptr<CSliceSequence>& sequence);

  // The document itself.
  bool IsReadOnly() const { return fReadOnly; }
  bool HasFile() const { return fBoundToFile; }
  bool NeedsSaveAs() const { return !(fBoundToFile && fOwnFormat); }
  const TUTF16String& GetName() const { return fName; }
  int32_t GetRulerUnit() const { return fAttributes.fRulerUnit; }
  int32_t GetEditTool() const { return fAttributes.fEditTool; }
  TDocumentViewAndEditAttributes GetViewAndEditAttributes() const { return fAttributes; }
  uint32_t GetStoredWindowWidth() const { return fStoredWindowWidth; }
  uint32_t GetStoredWindowHeight() const { return fStoredWindowHeight; }
  uint8_t GetStoredWindowState() const { return fStoredWindowState; }
  void SetStoredWindowSize(uint32_t width, uint32_t height);
  bool GetTransmitAsSlices() const { return fTransmitAsSlices; }
  const CABCWaveSample& GetWaveSample() const { return *fWaveSample; }
  const CSliceSequence& GetSliceSequence() const { return *fSliceSequence; }
  int32_t GetLoopStart() const { return static_cast<int32_t>(fWaveSample->GetLoopStart()); }
  int32_t GetLoopEnd() const { return static_cast<int32_t>(fWaveSample->GetLoopEnd()); }
  // Null while the document has no file.
  NSLumStoreSupport::TFileSpecRef GetFileReference() const;
  bool HasSelectedSlices() const;
  int32_t GetSensitivity() const { return fSliceSequence->GetSensitivity(); }
  int32_t GetGate() const { return fSliceSequence->GetGate(); }
  // Only meaningful for a loop with a length.
  double GetFramesPerBeat() const;

  // Forwarded to the sequencer.
  int32_t GetOriginalTempo() const { return fSequencer.ComputeLoopTempo(); }
  int32_t GetBars() const { return fSequencer.GetBars(); }
  int32_t GetBeats() const { return fSequencer.GetBeats(); }
  void GetTimeSignature(int32_t& numerator, int32_t& denominator) const {
    fSequencer.GetTimeSignature(numerator, denominator);
  }
  int32_t GetPreviewTempo() const { return fSequencer.GetTempo(); }
  int32_t GetPitch() const { return fSequencer.GetPitch(); }
  int32_t GetProcessingGain() const { return fSequencer.GetGain(); }
  bool IsPreviewOn() const { return fSequencer.IsPreviewEnabled(); }
  bool IsSilenceSelectedOn() const { return fSequencer.IsSilenceSelected(); }
  bool IsEnvelopeOn() const { return fSequencer.IsEnvelopeEnabled(); }
  int32_t GetEnvelopeAttack() const { return fSequencer.GetEnvelopeAttack(); }
  int32_t GetEnvelopeDecay() const { return fSequencer.GetEnvelopeDecay(); }
  int32_t GetEnvelopeStretch() const { return fSequencer.GetEnvelopeStretch(); }
  bool IsCompressorOn() const { return fSequencer.IsCompressorEnabled(); }
  int32_t GetCompressorThreshold() const { return fSequencer.GetCompressorThreshold(); }
  int32_t GetCompressorRatio() const { return fSequencer.GetCompressorRatio(); }
  int32_t GetCompressorAttack() const { return fSequencer.GetCompressorAttack(); }
  int32_t GetCompressorRelease() const { return fSequencer.GetCompressorRelease(); }
  bool IsEqOn() const { return fSequencer.IsEqEnabled(); }
  int32_t GetEqLowCut() const { return fSequencer.GetEqLowCut(); }
  int32_t GetEqLowFrequency() const { return fSequencer.GetEqLowFrequency(); }
  int32_t GetEqLowQ() const { return fSequencer.GetEqLowQ(); }
  int32_t GetEqLowGain() const { return fSequencer.GetEqLowGain(); }
  int32_t GetEqHighFrequency() const { return fSequencer.GetEqHighFrequency(); }
  int32_t GetEqHighQ() const { return fSequencer.GetEqHighQ(); }
  int32_t GetEqHighGain() const { return fSequencer.GetEqHighGain(); }
  int32_t GetEqHighCut() const { return fSequencer.GetEqHighCut(); }
  bool HasPlayableSlices() const { return fSequencer.HasSliceEvents(); }
  int32_t GetPlayPosition() const { return fSequencer.GetPlayPosition(); }
  int32_t GetPlaybackSliceStartAt(int32_t frame) const { return fSequencer.GetSliceStartAt(frame); }
  bool TakeOutputClipped() { return fSequencer.GetOutputMeter().ReadAndResetClipped(); }
  float TakeOutputPeakLeft() { return fSequencer.GetOutputMeter().ReadAndResetPeakLeft(); }
  float TakeOutputPeakRight() { return fSequencer.GetOutputMeter().ReadAndResetPeakRight(); }
  float TakeCompressorMinGain() { return fSequencer.ReadAndResetCompressorMinGain(); }
  float TakeCompressorMaxGain() { return fSequencer.ReadAndResetCompressorMaxGain(); }
  bool IsPreviewActive() const { return fSequencer.IsPreviewActive(); }
  // The sequencer itself, for exports and tests; edits never go through it.
  const CSniporaSequencer& GetSequencer() const { return fSequencer; }

  // Transport.
  void PlayLoop();
  void PlayCurrentSlice();
  void PlayPreviousSlice();
  void PlayNextSlice();
  void PlaySliceAt(int32_t frame);
  void Stop();
  void SetPlayPosition(int32_t frame);
  void MovePlayPositionToLoopStart();
  void MovePlayPositionToLoopEnd();
  void MovePlayPositionToPreviousSlice();
  void MovePlayPositionToNextSlice();
  uint32_t GetPlaybackMode() const { return fPlaybackMode; }
  bool IsPlaying() const { return fPlaybackMode != kPlaybackStopped; }
  bool IsPlayingLoop() const { return fPlaybackMode == kPlaybackLoop; }
  bool IsPlayingCurrentSlice() const {
    return fPlaybackMode == kPlaybackCurrentSlice || fPlaybackMode == kPlaybackPickedSlice;
  }
  bool IsPlayingPreviousSlice() const { return fPlaybackMode == kPlaybackPreviousSlice; }
  bool IsPlayingNextSlice() const { return fPlaybackMode == kPlaybackNextSlice; }

  // Export.
  void ConstructExporter(std::optional<CExporter>& storage) const;
  int32_t GetExportSliceCount();
  int32_t GetCachedExportSliceCount();
  int32_t GetExportDataSize();
  void MarkExportStatisticsDirty() { fExportStatistics->MarkDirty(); }

  // Listener operations.
  void AudioCardChanged() override;
  void PlaybackStopped() override;
  void PlaybackStarted() override;

 private:
  enum EDirty {
    kDirtyParameters,
    kDirtySlices,
    kDirtyWaveSample,
    kDirtyViewAttributes,
    kDirtyUndoHistory,
    kDirtyNameOrModified,
    kDirtyPlayback,
    kDirtyCount
  };

  CSniporaDocument(std::unique_ptr<CABCWaveSample>&& sample, const TUTF16String& name,
                   NSCorvane::CMedia& media, int);
  void ReadSliceLoopFile(NSCorvane::CMedia& media);
  void AnalyzePlainSoundFile();
  void NotifyPlaybackStateChanged();
  void StartPlayback(uint32_t mode);
  void MarkUndoHistoryChanged();

  bool fNotifiedModified = false;
  TUTF16String fNotifiedName;
  NSUndoPackage::VUndoHistory fHistory{kMaximumUndoSteps};
  int64_t fSavedUndoPosition = 0;
  bool fBoundToFile = false;
  bool fOwnFormat = false;
  bool fReadOnly = false;
  NSLumStoreSupport::TDirSpecRef fFolder;
  TUTF16String fName;
  std::vector<IDocumentListener*> fListeners;
  std::unique_ptr<CABCWaveSample> fWaveSample;
  std::unique_ptr<CSliceSequence> fSliceSequence;
  CSniporaSequencer fSequencer;
  TDocumentViewAndEditAttributes fAttributes;
  bool fTransmitAsSlices = true;
  std::unique_ptr<CExportStatistics> fExportStatistics;
  bool fPreviewTempoInitialised = false;
  uint32_t fPlaybackMode = kPlaybackStopped;
  bool fDirty[kDirtyCount] = {true, true, true, true, true, true, true};
  uint32_t fStoredWindowWidth = 0;
  uint32_t fStoredWindowHeight = 0;
  uint8_t fStoredWindowState = 0;
  bool fRegisteredWithCardManager = false;
};

}  // namespace NSSnipora
