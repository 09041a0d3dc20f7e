// The envelope, compressor and equalizer rows. Each shows one effect of the
// preview sampler: an on/off button, the effect's logo, a preset menu and
// knobs with headings and value texts. The controls work only while preview
// is active, the knobs only while the effect is on; every gesture is a
// document edit and every control is rewritten from the document.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/SniporaDocument.h"
#include "engine/audio/AudioCardManager.h"
#include "gui/glue/WidgetGlue.h"
#include "mainwindow/toolbars/KnobView.h"
#include "mainwindow/toolbars/Toolbar.h"
#include "mainwindow/toolbars/ToolbarParts.h"

namespace NSSnipora {

class CCompressorMeterView;
class CStaticBitmapView;

// One knob of an effect row with what its heading and value text need.
struct TEffectKnobSpec {
  std::uint16_t heading;
  bool logarithmic;
  std::int32_t minValue, maxValue;
  float coarse, fine;
  std::int32_t defaultValue;
  std::uint16_t help;
  const char* headingName;
  const char* knobName;
  const char* valueName;
};

// A knob with its heading and value text.
struct TEffectKnobTrio {
  NSLumControlsUtils::TStaticTextViewRef heading;
  std::shared_ptr<CSniporaKnobView> knob;
  NSLumControlsUtils::TStaticTextViewRef value;
  NSToolbarParts::CShownText shown;
  int headingEnabled = -1;
};

// What the three effect rows share: their widgets' making, the switch and
// presets' handling, enabling and the layout pieces.
class CABCEffectToolbar : public ISniporaKnobViewHandler,
                          public NSLumControls::IButtonGroupViewHandler,
                          public NSLumControls::IMenuButtonViewHandler,
                          public IDocumentListener {
 public:
  virtual ~CABCEffectToolbar();
  CABCEffectToolbar(const CABCEffectToolbar&) = delete;
  CABCEffectToolbar& operator=(const CABCEffectToolbar&) = delete;

  virtual void UpdateControls() = 0;
  virtual void FillToolbarLayout(TToolbarLayoutEntry& entry) = 0;

  // ISniporaKnobViewHandler
  void KnobPressed(CSniporaKnobView*) override {}
  void KnobValueChanged(CSniporaKnobView* knob, std::int32_t value) override;
  void KnobReleased(CSniporaKnobView* knob) override;

  // IButtonGroupViewHandler
  NSLumShell::TResult Notify(NSLumControls::IButtonGroupView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IButtonGroupView*, std::int32_t* outTrack) override;
  NSLumShell::TResult ButtonToggled(NSLumControls::IButtonGroupView* view, std::int32_t index,
                                    std::int32_t commandID) override;
  // IMenuButtonViewHandler
  NSLumShell::TResult Notify(NSLumControls::IMenuButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IMenuButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult ItemChosen(NSLumControls::IMenuButtonView* view, std::int32_t index) override;

  // IDocumentListener
  void OnParametersChanged() override { UpdateControls(); }
  void OnSlicesChanged() override {}
  void OnWaveSampleChanged() override {}
  void OnViewAttributesChanged() override { UpdateControls(); }
  void OnUndoHistoryChanged() override {}
  void OnNameOrModifiedChanged() override {}
  void OnPlaybackStateChanged() override {}

  // For tests.
  std::size_t GetKnobCount() const { return fTrios.size(); }
  CSniporaKnobView& GetKnob(std::size_t index) const { return *fTrios.at(index).knob; }
  NSLumControls::IStaticTextView& GetValueText(std::size_t index) const { return *fTrios.at(index).value; }
  NSLumControls::IStaticTextView& GetHeading(std::size_t index) const { return *fTrios.at(index).heading; }
  NSLumControls::IButtonGroupView& GetOnOffButton() const { return *fOnOffButton; }
  NSLumControls::IMenuButtonView& GetPresetMenuButton() const { return *fPresetMenuButton; }
  // The names of the presets, in menu order.
  const std::vector<TUTF16String>& GetPresetNames() const { return fPresetNames; }

 protected:
  CABCEffectToolbar(CSniporaDocument& document, std::uint16_t firstPreset);

  // Steps 2 to 7 of every row's construction.
  void Build(NSLumShellGlue::CABCView& parent, const char* className, const char* logoName,
             const std::vector<const char*>& separatorNames, const std::vector<TEffectKnobSpec>& knobs,
             const std::vector<TUTF16String>& templates, const char* logoBitmap);
  // The end of construction: refresh, then listen.
  void Finish();

  virtual bool IsEffectOn() const = 0;
  virtual void ToggleEffect() = 0;
  virtual void ApplyPreset(const TUTF16String& preset) = 0;
  // The document edit of a knob's value; false for no knob of this row.
  virtual bool SetKnobValue(std::size_t knob, std::int32_t value) = 0;

  // E: the switch and presets; K: the knobs, headings and values.
  bool AreSwitchesEnabled() const;
  bool AreKnobsEnabled() const;
  // Switch and preset menu enabled, the button showing the effect's state.
  void UpdateSwitch();
  // The text is made only when the key (the value it shows) or the enabled state changed.
  void UpdateTrio(std::size_t index, std::int32_t knobValue, std::int64_t textKey,
                  const std::function<TUTF16String()>& text, bool enabled);

  // Layout pieces: on/off, logo, presets; a trio; a separator between pads.
  void AppendHead(TToolbarLayoutEntry& entry);
  void AppendTrio(TToolbarLayoutEntry& entry, std::size_t index);
  void AppendSeparator(TToolbarLayoutEntry& entry, std::size_t index);
  void FinishEntry(TToolbarLayoutEntry& entry);

  CSniporaDocument& fDocument;
  std::uint16_t fFirstPreset;
  NSLumControlsUtils::TToolbarViewRef fToolbarView;
  NSLumShellGlue::TViewRef fToolbarParent;
  NSLumControlsUtils::TButtonGroupViewRef fOnOffButton;
  std::shared_ptr<CStaticBitmapView> fLogoPicture;
  NSLumControlsUtils::TMenuButtonViewRef fPresetMenuButton;
  std::vector<NSLumControlsUtils::TSeparatorLineViewRef> fSeparators;
  std::vector<TEffectKnobTrio> fTrios;
  std::vector<TUTF16String> fPresetNames;
  bool fListening = false;
};

class CEqualizerToolBar final : public CABCEffectToolbar {
 public:
  enum EKnob { kLowCut, kLowFrequency, kLowGain, kLowQ, kHighFrequency, kHighGain, kHighQ, kHighCut };
  CEqualizerToolBar(NSLumShellGlue::CABCView& parent, CSniporaDocument& document);
  void UpdateControls() override;
  void FillToolbarLayout(TToolbarLayoutEntry& entry) override;

 private:
  bool IsEffectOn() const override { return fDocument.IsEqOn(); }
  void ToggleEffect() override;
  void ApplyPreset(const TUTF16String& preset) override;
  bool SetKnobValue(std::size_t knob, std::int32_t value) override;
};

class CEnvelopeToolbar final : public CABCEffectToolbar {
 public:
  enum EKnob { kAttack, kDecay, kStretch };
  CEnvelopeToolbar(NSLumShellGlue::CABCView& parent, CSniporaDocument& document);
  void UpdateControls() override;
  void FillToolbarLayout(TToolbarLayoutEntry& entry) override;

 private:
  bool IsEffectOn() const override { return fDocument.IsEnvelopeOn(); }
  void ToggleEffect() override;
  void ApplyPreset(const TUTF16String& preset) override;
  bool SetKnobValue(std::size_t knob, std::int32_t value) override;
};

class CTransientToolbar final : public CABCEffectToolbar, public IAudioCardManagerListener {
 public:
  enum EKnob { kThreshold, kRatio, kAttack, kRelease };
  CTransientToolbar(NSLumShellGlue::CABCView& parent, CSniporaDocument& document);
  ~CTransientToolbar() override;
  void UpdateControls() override;
  void FillToolbarLayout(TToolbarLayoutEntry& entry) override;
  // The time texts follow the output sample rate.
  void AudioCardChanged() override;

  CCompressorMeterView& GetGainMeter() const { return *fGainMeter; }

 private:
  bool IsEffectOn() const override { return fDocument.IsCompressorOn(); }
  void ToggleEffect() override;
  void ApplyPreset(const TUTF16String& preset) override;
  bool SetKnobValue(std::size_t knob, std::int32_t value) override;

  NSLumControlsUtils::TStaticTextViewRef fBeforeGainMeterText;
  std::shared_ptr<CCompressorMeterView> fGainMeter;
  NSLumControlsUtils::TStaticTextViewRef fAfterGainMeterText;
  bool fListeningToCard = false;
};

// The texts of the compressor's threshold level t / 256 (in floating point:
// an integer quotient would be silence for every t under 256) and ratio.
TUTF16String FormatCompressorThreshold(std::int32_t threshold);
TUTF16String FormatCompressorRatio(std::int32_t ratio);

}  // namespace NSSnipora
