/*
 * Holds one document: it owns the sample and the slices, drives the sequencer that plays them, and
 * keeps undo history, listeners and export statistics in step. Changes mostly set dirty flags,
 * which NotifyListeners later sends out in one round; transport calls tell the listeners at once.
 * The sequencer and the slice sequence use plain pointers to objects owned here, so each swap has
 * to redirect them. Swaps hand the old object back through the caller's pointer. Export figures
 * are computed lazily, after a pause in the changes.
 */
#include "document/SniporaDocument.h"

#include <algorithm>

#include "document/lengthy/AnalysisLengthyOperation.h"
#include "document/preferences/Preferences.h"
#include "engine/DSPTables.h"
#include "engine/slicefiles/SniporaFile.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/shell/LumShellUtils.h"

namespace NSSnipora {

namespace {

constexpr int32_t kMinimumTempo = 20000;
constexpr int32_t kMaximumTempo = 450000;
// The export statistics are recomputed at most this often, in absolute-time
// units.
constexpr NSCorvane::TAbsoluteTime kStatisticsInterval = 30;

// Keeps a tempo computed from a very short or very long loop within 20 to 450 beats per minute.
int32_t ClampTempo(int32_t milliBpm) { return std::clamp(milliBpm, kMinimumTempo, kMaximumTempo); }

// Swallows any exception. Destructors need this, and so does notification, where one failing
// listener must not keep the others from being told.
template <typename F>
void CallGuarded(F f) {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

// ---------------------------------------------------------------- records

void TDocumentParameters::ReadFromDocument(const CSniporaDocument& document) {
  // ApplyParameters takes such a snapshot of the old state before it changes anything, then
  // compares it with the new one to decide what to rebuild and whom to tell. A field added here
  // has to be applied there too.
  fTransmitAsSlices = document.GetTransmitAsSlices();
  fSilenceSelected = document.IsSilenceSelectedOn();
  fPreview = document.IsPreviewOn();
  fNumerator = 4;
  fDenominator = 4;
  document.GetTimeSignature(fNumerator, fDenominator);
  fBars = document.GetBars();
  fBeats = document.GetBeats();
  fPitchCents = static_cast<int16_t>(document.GetPitch());
  fPreviewTempoMilliBpm = document.GetPreviewTempo();
  fLoopStartFrame = document.GetLoopStart();
  fLoopEndFrame = document.GetLoopEnd();
  fEnvelopeOn = document.IsEnvelopeOn();
  fEnvelopeAttack = static_cast<int16_t>(document.GetEnvelopeAttack());
  fEnvelopeDecay = static_cast<int16_t>(document.GetEnvelopeDecay());
  fEnvelopeStretch = static_cast<int16_t>(document.GetEnvelopeStretch());
}

void TDocumentEffectParameters::ReadFromDocument(const CSniporaDocument& document) {
  // The counterpart of ApplyEffectParameters; the two must cover the same fields, or a snapshot
  // put back would leave some setting as it was.
  fGain = static_cast<int16_t>(document.GetProcessingGain());
  fCompressorOn = document.IsCompressorOn();
  fCompressorThreshold = static_cast<int16_t>(document.GetCompressorThreshold());
  fCompressorRatio = static_cast<int16_t>(document.GetCompressorRatio());
  fCompressorAttack = static_cast<int16_t>(document.GetCompressorAttack());
  fCompressorRelease = static_cast<int16_t>(document.GetCompressorRelease());
  fEqOn = document.IsEqOn();
  fEqLowCut = static_cast<int16_t>(document.GetEqLowCut());
  fEqLowFrequency = static_cast<int16_t>(document.GetEqLowFrequency());
  fEqLowQ = static_cast<int16_t>(document.GetEqLowQ());
  fEqLowGain = static_cast<int16_t>(document.GetEqLowGain());
  fEqHighFrequency = static_cast<int16_t>(document.GetEqHighFrequency());
  fEqHighQ = static_cast<int16_t>(document.GetEqHighQ());
  fEqHighGain = static_cast<int16_t>(document.GetEqHighGain());
  fEqHighCut = static_cast<int16_t>(document.GetEqHighCut());
}

// ---------------------------------------------------------------- export statistics

CExportStatistics::CExportStatistics(const CSniporaSequencer& sequencer, const bool* transmitAsSlices)
    : fSequencer(sequencer), fTransmitAsSlices(transmitAsSlices) {
  // Setting the time one interval back makes the first query due at once.
  fTime = NSCorvane::SubtractAbsoluteTime(NSCorvane::GetAbsoluteTime(), kStatisticsInterval);
  const int32_t rate = fSequencer.GetClampedSampleRate();
  GetDSPTablesCache().Acquire(static_cast<uint32_t>(rate));
  fTablesRate = rate;
}

CExportStatistics::~CExportStatistics() {
  // The rate on record is the one whose tables are held, which may differ from the sequencer's
  // current rate.
  CallGuarded([&] {
    if (fTablesRate != 0) GetDSPTablesCache().Release(static_cast<uint32_t>(fTablesRate));
  });
}

void CExportStatistics::MarkDirty() {
  // Each change restarts the wait, so a run of changes is computed once, after it ends: marks at
  // 100 and 120 make the figures due at 150. Until then the getters return the last values they
  // handed out.
  fDirty = true;
  fTime = NSCorvane::GetAbsoluteTime();
}

void CExportStatistics::Refresh() {
  // With nothing changed since the last computation this returns at once, which keeps repeated
  // queries cheap.
  if (!fDirty) return;
  const int32_t rate = fSequencer.GetClampedSampleRate();
  if (rate != fTablesRate) {
    // The new tables are acquired before the old ones are released. If acquiring throws, the old
    // rate is still on record and still held.
    GetDSPTablesCache().Acquire(static_cast<uint32_t>(rate));
    const int32_t old = fTablesRate;
    fTablesRate = rate;
    if (old != 0) CallGuarded([&] { GetDSPTablesCache().Release(static_cast<uint32_t>(old)); });
  }
  CExporter exporter(fSequencer, *fTransmitAsSlices, false);
  fComputedCount = exporter.GetSampleCount();
  int64_t size = exporter.GetTotalFrameCount();
  if (exporter.IsStereo()) size *= 2;
  // Stereo counts both channels, and the total is capped at INT32_MAX instead of wrapping in the
  // cast.
  fComputedSize = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
  // Moving the time back makes the fresh figures due at once. The dirty flag is cleared last, so
  // an exception from the exporter leaves the work to be tried again.
  fTime = NSCorvane::SubtractAbsoluteTime(NSCorvane::GetAbsoluteTime(), kStatisticsInterval);
  fDirty = false;
}

bool CExportStatistics::IsDue() const { return NSCorvane::GetAbsoluteTime() >= fTime + kStatisticsInterval; }

int32_t CExportStatistics::GetSliceCount() {
  // Count and size come from the same Refresh, but each getter updates its own handed-out value,
  // so asking for one does not change what the other last returned.
  if (IsDue()) {
    Refresh();
    fHandedOutCount = fComputedCount;
  }
  return fHandedOutCount;
}

int32_t CExportStatistics::GetDataSize() {
  if (IsDue()) {
    Refresh();
    fHandedOutSize = fComputedSize;
  }
  return fHandedOutSize;
}

// ---------------------------------------------------------------- construction

CSniporaDocument::CSniporaDocument(std::unique_ptr<CABCWaveSample>& sample, const TUTF16String& name,
                                   NSCorvane::CMedia& media)
    : CSniporaDocument(std::move(sample), name, media, 0) {}

// The sample moves into a pointer of the base type before the common constructor runs, so the
// caller's pointer is left empty even if that constructor throws.
CSniporaDocument::CSniporaDocument(std::unique_ptr<C24BitWaveSample>& sample, const TUTF16String& name,
                                   NSCorvane::CMedia& media)
    : CSniporaDocument(std::unique_ptr<CABCWaveSample>(std::move(sample)), name, media, 0) {}

// Does the work for both public constructors; the unnamed int only keeps this overload apart from
// them. Members are initialised in the order of their declaration, so fWaveSample has to be
// declared before fSequencer, which is given its pointer.
CSniporaDocument::CSniporaDocument(std::unique_ptr<CABCWaveSample>&& sample, const TUTF16String& name,
                                   NSCorvane::CMedia& media, int)
    : fWaveSample(std::move(sample)), fSequencer(fWaveSample.get()) {
  if (!fWaveSample) throw std::invalid_argument("document without a sample");
  fSavedUndoPosition = static_cast<int64_t>(fHistory.GetPosition());
  NSLumShellUtils::CBusyCursor busy;
  fName = NSLumStoreSupport::RemoveExtension(name);

  if (!fWaveSample->OwnsPreview()) fWaveSample->CreatePreview();
  fSequencer.SetOutputSampleRate(static_cast<int32_t>(GetAudioCardManager().GetSampleRate()));
  fSliceSequence = std::make_unique<CSliceSequence>(fWaveSample.get());
  fSequencer.SetSliceSequence(fSliceSequence.get());
  // A default of one bar gives the loop a length, so a tempo can be computed now, and the flag
  // keeps ApplyParameters from computing it again. Without a length that waits until the preview
  // first takes effect.
  if (GetPreferences().GetDefaultBarsToOne()) {
    fSequencer.SetBars(1);
    fSequencer.SetTempo(ClampTempo(fSequencer.ComputeLoopTempo()));
    fSequencer.SetPreviewEnabled(true);
    fPreviewTempoInitialised = true;
  } else {
    fSequencer.SetBars(0);
  }
  fExportStatistics = std::make_unique<CExportStatistics>(fSequencer, &fTransmitAsSlices);

  // The file is read after the defaults are set, so that its stored settings can replace them.
  if (IsSliceLoopFile(media))
    ReadSliceLoopFile(media);
  else
    AnalyzePlainSoundFile();

  fSequencer.RebuildSliceEvents();
  fSequencer.ResetVoicesAndEffects();
  // Registration comes last. If anything above throws, the destructor does not run, and the
  // manager would be left with a pointer to a document that no longer exists.
  GetAudioCardManager().AddListener(this);
  fRegisteredWithCardManager = true;
}

// Reads slices, sequencer settings and document settings in turn. Codes outside the known ranges
// leave the attribute at its default.
void CSniporaDocument::ReadSliceLoopFile(NSCorvane::CMedia& media) {
  CSniporaFile file(media);
  file.ReadSlices(*fSliceSequence);
  file.ReadSequencerSettings(fSequencer);
  TSliceFileDocumentSettings settings;
  file.ReadDocumentSettings(settings);
  fTransmitAsSlices = settings.fTransmitAsSlices;
  switch (settings.fRulerUnitCode) {
    case 0:
    case 10: fAttributes.fRulerUnit = kRulerUnitTime; break;
    case 11: fAttributes.fRulerUnit = kRulerUnitSamples; break;
    case 12: fAttributes.fRulerUnit = kRulerUnitBarsAndBeats; break;
    default: break;
  }
  if (settings.fEditToolCode >= 0 && settings.fEditToolCode <= 3)
    fAttributes.fEditTool = kEditToolFirst + settings.fEditToolCode;
  // A negative size becomes 0 before the cast; as an unsigned value -1 would turn into 4294967295.
  fStoredWindowWidth = static_cast<uint32_t>(std::max(settings.fWindowWidth, 0));
  fStoredWindowHeight = static_cast<uint32_t>(std::max(settings.fWindowHeight, 0));
  fStoredWindowState = settings.fWindowState ? 1 : 0;
  // A loop length from the file means the preview tempo is settled, so ApplyParameters must not
  // replace it with a computed one.
  if (fSequencer.GetBars() != 0 || fSequencer.GetBeats() != 0) fPreviewTempoInitialised = true;
}

// A plain sound file brings no slices: a new sequence's sensitivity of 0
// would leave none active, so the loop starts at the middle setting with its
// transients analysed once. A stopped analysis keeps what it found.
void CSniporaDocument::AnalyzePlainSoundFile() {
  fSliceSequence->SetSensitivity(50);
  CAnalysisLengthyOperation operation;
  fSliceSequence->AnalyzeAndRecalculate(operation);
}

// Cuts the outside connections before the members go: listeners first, then the player, which must
// let go of the sequencer, then the card manager. The manager is asked for only if it still
// exists.
CSniporaDocument::~CSniporaDocument() {
  // Playback notifications must not reach listeners that are going away.
  fListeners.clear();
  // The player may hold this sequencer whatever the playback mode says (the
  // audio output may have failed meanwhile); another document's playback
  // goes on.
  CallGuarded([&] {
    if (CWavePlayer* player = FindWavePlayer(); player && player->IsPlaying(&fSequencer)) player->Stop();
  });
  if (fRegisteredWithCardManager && HasAudioCardManager())
    CallGuarded([&] { GetAudioCardManager().RemoveListener(this); });
}

// ---------------------------------------------------------------- listeners

void CSniporaDocument::AddListener(IDocumentListener* listener) { fListeners.push_back(listener); }

// An unknown listener is ignored. Only the first match goes, so a listener added twice has to be
// removed twice.
void CSniporaDocument::RemoveListener(IDocumentListener* listener) {
  auto it = std::find(fListeners.begin(), fListeners.end(), listener);
  if (it != fListeners.end()) fListeners.erase(it);
}

// Sends out what the flags have gathered since the last round. Name and modified state need no
// flag from the code that changes them: both are compared with the values last told, and these are
// updated before any listener is called.
void CSniporaDocument::NotifyListeners() {
  bool nameOrModified = false;
  const bool modified = IsModified();
  if (modified != fNotifiedModified) {
    fNotifiedModified = modified;
    nameOrModified = true;
  }
  if (NSTextPackageUtils::CompareUTF16(fName, fNotifiedName) != NSTextPackageUtils::kCompareEqual) {
    fNotifiedName = fName;
    nameOrModified = true;
  }
  bool dirty[kDirtyCount];
  std::copy(std::begin(fDirty), std::end(fDirty), dirty);
  dirty[kDirtyNameOrModified] = dirty[kDirtyNameOrModified] || nameOrModified;
  // An index, with the size read anew on each pass, stays usable when a listener adds another and
  // the vector moves its storage.
  for (size_t i = 0; i < fListeners.size(); ++i) {
    IDocumentListener* l = fListeners[i];
    if (dirty[kDirtyParameters]) CallGuarded([&] { l->OnParametersChanged(); });
    if (dirty[kDirtySlices]) CallGuarded([&] { l->OnSlicesChanged(); });
    if (dirty[kDirtyWaveSample]) CallGuarded([&] { l->OnWaveSampleChanged(); });
    if (dirty[kDirtyViewAttributes]) CallGuarded([&] { l->OnViewAttributesChanged(); });
    if (dirty[kDirtyUndoHistory]) CallGuarded([&] { l->OnUndoHistoryChanged(); });
    if (dirty[kDirtyNameOrModified]) CallGuarded([&] { l->OnNameOrModifiedChanged(); });
    if (dirty[kDirtyPlayback]) CallGuarded([&] { l->OnPlaybackStateChanged(); });
  }
  std::fill(std::begin(fDirty), std::end(fDirty), false);
}

// Goes straight to the listeners without touching the flags, so a playback change does not send
// out other changes that are still waiting.
void CSniporaDocument::NotifyPlaybackStateChanged() {
  for (size_t i = 0; i < fListeners.size(); ++i) {
    IDocumentListener* l = fListeners[i];
    CallGuarded([&] { l->OnPlaybackStateChanged(); });
  }
}

// ---------------------------------------------------------------- undo

void CSniporaDocument::RecordUndoStep(NSUndoPackage::VTransaction& transaction, const TUTF16String& name,
                                      const TUTF16String& key) {
  // If the saved state lies ahead, among the steps that could be redone, the new step takes its
  // place and no undo or redo leads back to it. Saved at 5, undone to 3, a new step makes 4; a
  // later 5 would be another state. -1 matches no position. The test has to come before Commit,
  // which moves the position.
  if (fSavedUndoPosition > static_cast<int64_t>(fHistory.GetPosition())) fSavedUndoPosition = -1;
  fHistory.Commit(transaction, name, key.empty() ? name : key);
  MarkUndoHistoryChanged();
}

// No step enters the history, but listeners still hear of what the changes marked.
void CSniporaDocument::ApplyChangesWithoutUndo(NSUndoPackage::VTransaction& transaction) {
  transaction.Clear();
  NotifyListeners();
}

void CSniporaDocument::MarkUndoHistoryChanged() {
  fDirty[kDirtyUndoHistory] = true;
  NotifyListeners();
}

// The move comes first and the notification after it, so listeners hear of the restored data and
// the new history position in one round. CanUndo is not asked here.
void CSniporaDocument::Undo() {
  fHistory.MoveTo(fHistory.GetPosition() - 1);
  MarkUndoHistoryChanged();
}

void CSniporaDocument::Redo() {
  fHistory.MoveTo(fHistory.GetPosition() + 1);
  MarkUndoHistoryChanged();
}

TUTF16String CSniporaDocument::GetUndoName() const {
  if (!CanUndo()) return TUTF16String();
  // The names begin with the first step still held: at position 7 with first step number 4, undo
  // reads index 2 and redo index 3.
  return fHistory.GetStepNames()[fHistory.GetPosition() - fHistory.GetFirstStepNumber() - 1];
}

TUTF16String CSniporaDocument::GetRedoName() const {
  if (!CanRedo()) return TUTF16String();
  return fHistory.GetStepNames()[fHistory.GetPosition() - fHistory.GetFirstStepNumber()];
}

// Counts as unmodified only when the document is bound to a file in its own format and the history
// stands at the saved position. A new or imported document is therefore modified from the start,
// while a read-only one never is.
bool CSniporaDocument::IsModified() const {
  if (fBoundToFile && fOwnFormat && static_cast<int64_t>(fHistory.GetPosition()) == fSavedUndoPosition)
    return false;
  return !fReadOnly;
}

// ---------------------------------------------------------------- snapshots and swaps

void CSniporaDocument::ApplyParameters(const TDocumentParameters& p) {
  TDocumentParameters old;
  old.ReadFromDocument(*this);
  // Has to be read before the setters run, as the answer depends on the settings they change.
  const bool wasPreviewActive = IsPreviewActive();

  fTransmitAsSlices = p.fTransmitAsSlices;
  fSequencer.SetSilenceSelected(p.fSilenceSelected);
  fSequencer.SetTimeSignature(p.fNumerator, p.fDenominator);
  fSequencer.SetBars(p.fBars);
  fSequencer.SetBeats(p.fBeats);
  fSequencer.SetPitch(p.fPitchCents);
  fSequencer.SetTempo(p.fPreviewTempoMilliBpm);
  fSequencer.SetPreviewEnabled(p.fPreview);
  // Start and end never cross while they change.
  if (p.fLoopStartFrame < GetLoopEnd()) {
    fSequencer.SetLoopStart(p.fLoopStartFrame);
    fSequencer.SetLoopEnd(p.fLoopEndFrame);
  } else {
    fSequencer.SetLoopEnd(p.fLoopEndFrame);
    fSequencer.SetLoopStart(p.fLoopStartFrame);
  }
  fSequencer.SetEnvelopeEnabled(p.fEnvelopeOn);
  fSequencer.SetEnvelopeAttack(p.fEnvelopeAttack);
  fSequencer.SetEnvelopeDecay(p.fEnvelopeDecay);
  fSequencer.SetEnvelopeStretch(p.fEnvelopeStretch);

  const bool loopStartChanged = old.fLoopStartFrame != p.fLoopStartFrame;
  const bool loopChanged = loopStartChanged || old.fLoopEndFrame != p.fLoopEndFrame;
  const bool silenceChanged = old.fSilenceSelected != p.fSilenceSelected;
  if (silenceChanged || old.fPreview != p.fPreview || loopChanged) fSequencer.RebuildSliceEvents();
  // Gaining a loop length where there was none also changes what the slices play, even if the
  // preview switch itself did not move.
  if (old.fBars == 0 && old.fBeats == 0 && (p.fBars != 0 || p.fBeats != 0)) fSequencer.RebuildSliceEvents();
  // An effective preview cuts the slices to their lengths: losing the loop
  // length with the preview on ends it, and the whole slices play again.
  else if (wasPreviewActive && !IsPreviewActive())
    fSequencer.RebuildSliceEvents();

  // Runs once per document, when the preview first takes effect. Loop and bars must be set by now,
  // since the computed tempo comes from them; it replaces the tempo in the snapshot.
  if (IsPreviewActive() && !fPreviewTempoInitialised) {
    fSequencer.SetTempo(ClampTempo(fSequencer.ComputeLoopTempo()));
    fPreviewTempoInitialised = true;
  }

  fDirty[kDirtyParameters] = true;
  if (silenceChanged || loopChanged) fDirty[kDirtySlices] = true;
  if (old.fNumerator != p.fNumerator || old.fDenominator != p.fDenominator || old.fBars != p.fBars ||
      old.fBeats != p.fBeats || loopChanged) {
    fDirty[kDirtyViewAttributes] = true;
    // Only a moved start takes the cursor along, and only if there are slice events to place it
    // among.
    if (loopStartChanged && fSequencer.HasSliceEvents()) {
      fDirty[kDirtyPlayback] = true;
      fSequencer.MoveCursorToLoopStart();
    }
  }
  MarkExportStatisticsDirty();
}

// Sets the whole effect chain, but marks only the parameters as changed; slices, view and export
// statistics are not involved.
void CSniporaDocument::ApplyEffectParameters(const TDocumentEffectParameters& p) {
  fSequencer.SetGain(p.fGain);
  fSequencer.SetCompressorEnabled(p.fCompressorOn);
  fSequencer.SetCompressorThreshold(p.fCompressorThreshold);
  fSequencer.SetCompressorRatio(p.fCompressorRatio);
  fSequencer.SetCompressorAttack(p.fCompressorAttack);
  fSequencer.SetCompressorRelease(p.fCompressorRelease);
  fSequencer.SetEqEnabled(p.fEqOn);
  fSequencer.SetEqLowCut(p.fEqLowCut);
  fSequencer.SetEqLowFrequency(p.fEqLowFrequency);
  fSequencer.SetEqLowQ(p.fEqLowQ);
  fSequencer.SetEqLowGain(p.fEqLowGain);
  fSequencer.SetEqHighFrequency(p.fEqHighFrequency);
  fSequencer.SetEqHighQ(p.fEqHighQ);
  fSequencer.SetEqHighGain(p.fEqHighGain);
  fSequencer.SetEqHighCut(p.fEqHighCut);
  fDirty[kDirtyParameters] = true;
}

// Only sets the flag; listeners hear of it in the next round.
void CSniporaDocument::SetViewAndEditAttributes(const TDocumentViewAndEditAttributes& attributes) {
  fAttributes = attributes;
  fDirty[kDirtyViewAttributes] = true;
}

void CSniporaDocument::SwapSliceSequence(std::unique_ptr<CSliceSequence>& sequence) {
  // Checked before anything is changed, so a failed call leaves the document as it was.
  if (!sequence) throw std::invalid_argument("no slice sequence to swap in");
  // The incoming sequence may still refer to another sample, for instance one that was current
  // when it was put aside, so it is tied to the present one before it comes into use.
  sequence->SetWaveSample(fWaveSample.get());
  fSliceSequence.swap(sequence);
  fSequencer.SetSliceSequence(fSliceSequence.get());
  fDirty[kDirtySlices] = true;
  // After the swap the caller's pointer holds the old sequence, so this compares old with new.
  // Sensitivity and gate are shown as parameters but live in the sequence.
  if (sequence->GetSensitivity() != fSliceSequence->GetSensitivity() ||
      sequence->GetGate() != fSliceSequence->GetGate())
    fDirty[kDirtyParameters] = true;
  MarkExportStatisticsDirty();
}

void CSniporaDocument::SwapWaveSample(std::unique_ptr<CABCWaveSample>& sample) {
  if (!sample) throw std::invalid_argument("no wave sample to swap in");
  // The lock keeps the renderer out while the pointers change. Both users of the old sample must
  // be redirected before it is released, since the caller may then destroy that sample.
  CAudioRendererLock lock;
  fWaveSample.swap(sample);
  fSliceSequence->SetWaveSample(fWaveSample.get());
  fSequencer.SetWaveSample(fWaveSample.get());
  fDirty[kDirtyWaveSample] = true;
  MarkExportStatisticsDirty();
}

void CSniporaDocument::SwapWaveSampleAndSlices(std::unique_ptr<CABCWaveSample>& sample,
                                               std::unique_ptr<CSliceSequence>& sequence) {
  if (!sample || !sequence) throw std::invalid_argument("no wave sample or slices to swap in");
  // Sample and slices change under one lock and reach the sequencer in one call, so it never plays
  // new audio with old slices. The old pair goes back to the caller still tied together, ready to
  // be swapped in again.
  CAudioRendererLock lock;
  fWaveSample.swap(sample);
  fSliceSequence.swap(sequence);
  fSliceSequence->SetWaveSample(fWaveSample.get());
  fSequencer.SetWaveSampleAndSlices(fWaveSample.get(), fSliceSequence.get());
  fDirty[kDirtyWaveSample] = true;
  fDirty[kDirtySlices] = true;
  if (sequence->GetSensitivity() != fSliceSequence->GetSensitivity() ||
      sequence->GetGate() != fSliceSequence->GetGate())
    fDirty[kDirtyParameters] = true;
  MarkExportStatisticsDirty();
}

// ---------------------------------------------------------------- getters

void CSniporaDocument::SetStoredWindowSize(uint32_t width, uint32_t height) {
  fStoredWindowWidth = width;
  fStoredWindowHeight = height;
}

NSLumStoreSupport::TFileSpecRef CSniporaDocument::GetFileReference() const {
  // Without a folder the document has no place on disk and the result is null. Otherwise the
  // reference is made anew from the current name on each call.
  if (!fFolder) return nullptr;
  return NSLumStoreSupport::CreateFileSpecInDir(*fFolder, fName);
}

bool CSniporaDocument::HasSelectedSlices() const {
  // A selected slice that the threshold hides does not count.
  for (auto it = fSliceSequence->Begin(); it != fSliceSequence->End(); ++it)
    if (it->IsSelected() && fSliceSequence->IsSliceAboveThreshold(*it)) return true;
  return false;
}

// Two bars of 4/4 and one beat make 9 beats, so a loop of 88200 frames gives 9800 per beat.
// Callers need a loop length: with no bars and beats the divisor is zero.
double CSniporaDocument::GetFramesPerBeat() const {
  int32_t numerator = 4, denominator = 4;
  GetTimeSignature(numerator, denominator);
  const int32_t beats = GetBars() * numerator + GetBeats();
  return static_cast<double>(GetLoopEnd() - GetLoopStart()) / beats;
}

// ---------------------------------------------------------------- transport

void CSniporaDocument::StartPlayback(uint32_t mode) {
  // Callers set up the sequencer first and come here last. The mode is stored before the player
  // starts, so a listener told by the player already reads the right one.
  fPlaybackMode = mode;
  GetWavePlayer().PlaySequencer(&fSequencer, this);
  NotifyPlaybackStateChanged();
}

void CSniporaDocument::PlayLoop() {
  fSequencer.PlayLoop();
  StartPlayback(kPlaybackLoop);
}

void CSniporaDocument::PlayCurrentSlice() {
  // Uses the play position, while the previous and next variants go by the cursor; only the next
  // variant also advances it.
  fSequencer.PlaySliceAt(fSequencer.GetPlayPosition());
  StartPlayback(kPlaybackCurrentSlice);
}

void CSniporaDocument::PlayPreviousSlice() {
  fSequencer.PlaySliceAtCursor();
  StartPlayback(kPlaybackPreviousSlice);
}

void CSniporaDocument::PlayNextSlice() {
  fSequencer.PlaySliceAtCursorAndAdvance();
  StartPlayback(kPlaybackNextSlice);
}

void CSniporaDocument::PlaySliceAt(int32_t frame) {
  fSequencer.PlaySliceAt(frame);
  StartPlayback(kPlaybackPickedSlice);
}

void CSniporaDocument::Stop() {
  CWavePlayer& player = GetWavePlayer();
  // Has to be read before the two stops below, which would change the answer.
  const bool playing = player.IsPlaying(&fSequencer);
  fSequencer.StopOrRewind();
  player.Stop();
  // Playing, the player's stop notification follows; stopped, Stop rewinds
  // the cursor, which is told like every other cursor move.
  if (!playing) NotifyPlaybackStateChanged();
}

void CSniporaDocument::SetPlayPosition(int32_t frame) {
  // Without slice events there is nothing to place the cursor in, so it stays put, but listeners
  // are told all the same. The four moves below follow the same pattern.
  if (fSequencer.HasSliceEvents()) fSequencer.SetCursor(frame);
  NotifyPlaybackStateChanged();
}

void CSniporaDocument::MovePlayPositionToLoopStart() {
  if (fSequencer.HasSliceEvents()) fSequencer.MoveCursorToLoopStart();
  NotifyPlaybackStateChanged();
}

void CSniporaDocument::MovePlayPositionToLoopEnd() {
  if (fSequencer.HasSliceEvents()) fSequencer.MoveCursorToLoopEnd();
  NotifyPlaybackStateChanged();
}

void CSniporaDocument::MovePlayPositionToPreviousSlice() {
  if (fSequencer.HasSliceEvents()) fSequencer.MoveCursorToPreviousSlice();
  NotifyPlaybackStateChanged();
}

void CSniporaDocument::MovePlayPositionToNextSlice() {
  if (fSequencer.HasSliceEvents()) fSequencer.MoveCursorToNextSlice();
  NotifyPlaybackStateChanged();
}

// ---------------------------------------------------------------- export

void CSniporaDocument::ConstructExporter(std::optional<CExporter>& storage) const {
  // Replaces any exporter already in the storage. The crop preference is read at this moment, so a
  // later change does not reach an exporter already built.
  storage.emplace(fSequencer, fTransmitAsSlices, GetPreferences().GetCropToLoopWhenTransmitAsOneSample());
}

int32_t CSniporaDocument::GetExportSliceCount() {
  // Refreshes without regard to the waiting time, so the count is current. The cached getter below
  // may lag behind a recent change.
  fExportStatistics->Refresh();
  return fExportStatistics->GetComputedSliceCount();
}

int32_t CSniporaDocument::GetCachedExportSliceCount() { return fExportStatistics->GetSliceCount(); }

int32_t CSniporaDocument::GetExportDataSize() { return fExportStatistics->GetDataSize(); }

// ---------------------------------------------------------------- listener operations

void CSniporaDocument::AudioCardChanged() {
  const auto rate = static_cast<int32_t>(GetAudioCardManager().GetSampleRate());
  // A change of card that keeps the rate leaves running voices alone; only a new rate needs them
  // and the effects reset.
  if (rate != fSequencer.GetOutputSampleRate()) {
    fSequencer.SetOutputSampleRate(rate);
    fSequencer.ResetVoicesAndEffects();
  }
}

void CSniporaDocument::PlaybackStopped() {
  // The mode is reset first, so listeners that ask during the notification already find the
  // document stopped.
  fPlaybackMode = kPlaybackStopped;
  NotifyPlaybackStateChanged();
}

// StartPlayback has already stored the mode, so only the notification is left to do.
void CSniporaDocument::PlaybackStarted() { NotifyPlaybackStateChanged(); }

}  // namespace NSSnipora
