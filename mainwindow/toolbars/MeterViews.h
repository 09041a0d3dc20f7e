// The output peak meter of the waveform display group and the compressor's
// gain meter. Both poll the document's meter records on the main thread's
// idle clock (the audio thread fills them) and fall back smoothly by a decay
// computed from the time between polls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "document/SniporaDocument.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "gui/glue/ViewGlue.h"
#include "gui/graphics/Bitmap.h"
#include "platform/lumcontrols/LumControls.h"

namespace NSSnipora {

// 0..999: -90 dB and below (and NaN) give 0, 0 dB gives 999.
std::int32_t PeakToMeterPosition(float peak);
// 0..1000: -12 dB gives 0, unity 500, +12 dB 1000; NaN shows as unity.
std::int32_t GainToMeterPosition(float gain);

// The meters' clock in milliseconds; tests replace it to simulate polls.
using TMeterClock = std::function<std::int64_t()>;
void SetMeterClock(TMeterClock clock);
std::int64_t GetMeterTime();

// Where the meters read and reset the records the audio thread fills; the
// document's by default, a test's own records otherwise.
class IMeterRecords {
 public:
  virtual float TakeOutputPeakLeft(CSniporaDocument& document) = 0;
  virtual float TakeOutputPeakRight(CSniporaDocument& document) = 0;
  virtual bool TakeOutputClipped(CSniporaDocument& document) = 0;
  virtual float TakeCompressorMinGain(CSniporaDocument& document) = 0;
  virtual float TakeCompressorMaxGain(CSniporaDocument& document) = 0;

 protected:
  ~IMeterRecords() = default;
};
// Null restores the document's records.
void SetMeterRecords(IMeterRecords* records);

class CPeakMeterView final : public NSLumShellGlue::CABCView,
                             public ILayoutableView,
                             public NSCorvane::IIdleable {
 public:
  CPeakMeterView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame, CSniporaDocument& document,
                 const char* name);
  ~CPeakMeterView() override;

  void SetStereo(bool stereo);
  bool IsStereo() const noexcept { return fStereo; }

  void SetFrame(const NSCorvane::TRect& frame) override { SetBounds(frame); }
  NSCorvane::TRect GetFrame() const override { return GetBounds(); }
  void OnIdle() override;
  void Draw(NSLumShell::IDrawTools* tools) override;

  std::int32_t GetLeftPosition() const noexcept { return fLeftPosition; }
  std::int32_t GetRightPosition() const noexcept { return fRightPosition; }
  bool IsClipShown() const noexcept { return fClipShown; }

 private:
  void UpdatePositions();
  void SetClip(bool clip);

  CSniporaDocument* fDocument;
  std::int32_t fLeftPosition = 0;
  std::int32_t fRightPosition = 0;
  bool fClipShown = false;
  bool fStereo = false;
  std::int64_t fLastUpdateTime;
  float fLeftPeak = 0;
  float fRightPeak = 0;
  bool fClip = false;
  std::int64_t fClipHoldEnd;
};

class CCompressorMeterView final : public NSLumShellGlue::CABCView,
                                   public NSCorvane::IIdleable,
                                   public NSLumControls::ILayoutable {
 public:
  CCompressorMeterView(NSLumShellGlue::CABCView& parent, CSniporaDocument& document, const char* name);
  ~CCompressorMeterView() override;

  void OnIdle() override;
  NSLumShell::TResult SetFrame(const NSLumControls::TFrame& frame) override;
  NSLumShell::TResult GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) override;
  void Draw(NSLumShell::IDrawTools* tools) override;
  void ActivationChanged(bool active) override;

  std::int32_t GetMinPosition() const noexcept { return fMinPosition; }
  std::int32_t GetMaxPosition() const noexcept { return fMaxPosition; }

 private:
  void UpdatePositions(float minGain, float maxGain);

  CSniporaDocument* fDocument;
  std::int32_t fMinPosition = 500;
  std::int32_t fMaxPosition = 500;
  std::int64_t fLastUpdateTime;
  float fMinGain = 1.0f;
  float fMaxGain = 1.0f;
  std::shared_ptr<NSCorvane::CVRAMBitmap> fDimmedBitmap;
};

}  // namespace NSSnipora
