/*
 * Puts the effect controls of a document window into strips: equalizer, envelope and compressor.
 * The base class builds the switch, the preset menu and one heading, knob and value text per row
 * of a knob table; the derived classes supply the tables and the document calls. User input goes
 * through the undoable calls into the document, and UpdateControls copies the document's values
 * back into the views. A derived constructor has to call Build first, then create its own extra
 * views, and then call Finish, which fills the views and starts listening. A knob's row in its
 * table is also its index in fTrios, SetKnobValue and UpdateControls, so the three must agree.
 */
#include "mainwindow/toolbars/EffectToolbars.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/ApplicationResourceIDs.h"
#include "app/PictureViews.h"
#include "app/Skin.h"
#include "app/ValueFormatters.h"
#include "document/DocumentUndoableAK.h"
#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetEditing.h"
#include "mainwindow/toolbars/MeterViews.h"
#include "mainwindow/toolbars/ToolbarParts.h"

namespace NSSnipora {
namespace {

using namespace NSToolbarParts;
namespace AK = NSDocumentUndoableAK;

// The presets of an effect are this many strings with consecutive numbers. The equalizer starts at
// 8100, so its presets are 8100 to 8119.
constexpr std::int32_t kPresetCount = 20;
constexpr std::uint16_t kOnOffHelp = 3500;
constexpr std::uint16_t kPresetHelp = 3501;
constexpr std::uint16_t kPresetFailedAlert = 2300;
constexpr std::uint16_t kPresetOutOfMemoryAlert = 2303;
// The decay knob's top position stands for the longest decay.
constexpr std::int32_t kDecayKnobTop = 750;
// The value that the document stores for the longest decay. SetKnobValue turns knob position 750
// into 1023, and UpdateControls brings 1023 back to 750.
constexpr std::int32_t kLongestDecay = 1023;

// Q values are kept as whole thousandths, so 500 is shown as 0.5.
TUTF16String OneDecimal(std::int32_t thousandths) {
  return Decimal(static_cast<float>(thousandths) / 1000.0f, 1);
}

// Gains are kept in thousandths of a decibel: the knob limit of 18000 means 18 dB.
TUTF16String GainText(std::int32_t millidecibels) { return FormatGainDb(millidecibels / 1000.0); }

TUTF16String StretchText(std::int32_t percent) { return Integer(percent) + u" %"; }

// Serves both the attack and the release of the compressor, which use the same time scale. Index 0
// or below is 0 ms and does not ask the audio card manager.
float TimeOfIndex(std::int32_t index) {
  return index <= 0 ? 0.0f : GetAudioCardManager().GetEnvelopeAttackTimeMs(index);
}

// Converting a float that does not fit into an integer is undefined, so values out of range are
// caught first. The test is negated because NaN fails both comparisons: it lands in this branch
// and gives 0. Too large values give 2000000000, too small ones 0. Otherwise the fraction is cut
// off, so 12.9 becomes 12.
std::int32_t TruncatedMs(float ms) {
  if (!(ms > -2.0e9f && ms < 2.0e9f)) return ms > 0 ? 2000000000 : 0;
  return static_cast<std::int32_t>(ms);
}

}  // namespace

// Reads the threshold as a fraction of 256 and turns it into decibels: 128 is about -6.0 dB and
// the knob's top of 127 about -6.1 dB. A threshold of 0 makes the logarithm minus infinity, which
// is passed on to FormatGainDb.
TUTF16String FormatCompressorThreshold(std::int32_t threshold) {
  return FormatGainDb(20.0 * std::log10(static_cast<double>(threshold) / 256.0));
}

// Scales the stored range of 0 to 127 to a shown range of 0 to 99: 127 gives 99 and the default of
// 39 gives 30.
TUTF16String FormatCompressorRatio(std::int32_t ratio) { return Integer(NSCorvane::MulDiv(ratio, 99, 127)); }

// ---- CABCEffectToolbar

CABCEffectToolbar::CABCEffectToolbar(CSniporaDocument& document, std::uint16_t firstPreset)
    : fDocument(document), fFirstPreset(firstPreset) {}

// An exception that leaves a destructor ends the program, so it is swallowed here. This also runs
// when a derived constructor throws, possibly before Finish has added the listener.
CABCEffectToolbar::~CABCEffectToolbar() {
  try {
    fDocument.RemoveListener(this);
  } catch (...) {
  }
}

// Creates the common views but shows no document values yet. It needs one template per knob,
// because templates is read with the knob's index. Its separators are numbered in the order of
// separatorNames, which the layout methods rely on.
void CABCEffectToolbar::Build(NSLumShellGlue::CABCView& parent, const char* className, const char* logoName,
                              const std::vector<const char*>& separatorNames,
                              const std::vector<TEffectKnobSpec>& knobs,
                              const std::vector<TUTF16String>& templates, const char* logoBitmap) {
  // View names carry the class name, as in "CEqualizerToolBar::fLowCutKnob".
  const std::string prefix = std::string(className) + "::";
  // MakeToolbarStrip also sets fToolbarParent, which is the parent of the views below. It
  // therefore has to run before anything else is created.
  fToolbarView = MakeToolbarStrip(parent, 1000, fToolbarParent, (prefix + "fToolbarView").c_str());
  NSLumShellGlue::CABCView& strip = *fToolbarParent;

  // The switch: one toggle button showing the skin's template picture, off
  // until the first refresh. Only a run without a skin shows a word instead.
  NSLumShell::IIcon* onIcon = NSSniporaSkin::HasSkin() ? NSSniporaSkin::GetEffectOnIcon().get() : nullptr;
  fOnOffButton = NSLumControlsUtils::CreateToolbarButtonGroupView(
      strip, NSCorvane::TPoint(0, 0), this, {0}, {onIcon ? u"" : u"On"}, {onIcon}, {String(kOnOffHelp)},
      {false}, NSLumControls::kSizeNormal, 425, NSLumControls::kSizeNormal, NSLumControls::kSeparatorVertical,
      (prefix + "fOnOffButton").c_str());

  std::vector<NSLumShell::TMenuItem> items;
  for (std::int32_t i = 0; i < kPresetCount; ++i) {
    const TUTF16String text = String(static_cast<std::uint16_t>(fFirstPreset + i));
    // A preset string has its name in front of the bracket, and only that part goes into the menu.
    // ItemChosen loads the whole string again for the values.
    fPresetNames.push_back(NSCorvane::ExtractUntilAnyOf(text, 0, u"["));
    items.emplace_back(-1, fPresetNames.back().c_str(), 2u, 0);
  }
  const TUTF16String title = u"Presets";
  // The button is measured with the same sizes and fonts that it is created with, so that its
  // rectangle fits the title.
  const NSCorvane::TSize size = NSLumControlsUtils::MeasureMenuButton(title, NSLumControls::kSizeSmall, 323,
                                                                      NSLumControls::kSizeNormal, 319);
  fPresetMenuButton = NSLumControlsUtils::CreateMenuButtonView(
      strip, NSCorvane::TRect(0, 0, size.width, size.height), this, title, String(kPresetHelp), items,
      NSLumControls::kSizeSmall, 323, NSLumControls::kSizeNormal, 319,
      (prefix + "fPresetMenuButton").c_str());

  for (const char* name : separatorNames)
    fSeparators.push_back(MakeSeparator(strip, (prefix + name).c_str()));

  // The trios get their full number first, because the texts and the knobs are filled in by index
  // in two separate passes.
  fTrios.resize(knobs.size());
  for (std::size_t i = 0; i < knobs.size(); ++i) {
    fTrios[i].heading =
        MakeText(strip, String(knobs[i].heading), kAlignLeft, 3, (prefix + knobs[i].headingName).c_str());
    // The template is only the first text of the view. The first UpdateControls replaces it with
    // the text of the document's value.
    fTrios[i].value = MakeText(strip, templates[i], kAlignLeft, 3, (prefix + knobs[i].valueName).c_str());
  }
  for (std::size_t i = 0; i < knobs.size(); ++i) {
    const TEffectKnobSpec& k = knobs[i];
    const std::string name = prefix + k.knobName;
    // Both kinds of knob are handled through the base pointer. The logarithmic one is chosen for
    // frequencies, where equal turns should give equal ratios. MakeSharedView takes the new knob
    // over below.
    CSniporaKnobView* knob =
        k.logarithmic
            ? new CSniporaLogKnobView(strip, NSCorvane::TRect(), this, k.minValue, k.maxValue, k.coarse,
                                      k.fine, true, k.defaultValue, String(k.help), name.c_str())
            : new CSniporaKnobView(strip, NSCorvane::TRect(), this, k.minValue, k.maxValue, k.coarse, k.fine,
                                   true, k.defaultValue, String(k.help), name.c_str());
    fTrios[i].knob = NSLumShellGlue::MakeSharedView(knob);
  }
  fLogoPicture = NSLumShellGlue::MakeSharedView(
      new CStaticBitmapView(strip, NSCorvane::TRect(), logoBitmap, (prefix + logoName).c_str()));
}

// Kept apart from Build so that a derived constructor can add views in between. UpdateControls is
// overridden, so this must be called from the derived constructor, where the override is already
// in effect. Listening starts last, so no notification can meet a half-filled toolbar.
void CABCEffectToolbar::Finish() {
  UpdateControls();
  fDocument.AddListener(this);
}

// The effects can be changed only in a document that is writable and has its preview active.
bool CABCEffectToolbar::AreSwitchesEnabled() const {
  return !fDocument.IsReadOnly() && fDocument.IsPreviewActive();
}

// The knobs also need the effect to be on. The switch and the presets do not, or an effect that is
// off could not be turned on again.
bool CABCEffectToolbar::AreKnobsEnabled() const { return AreSwitchesEnabled() && IsEffectOn(); }

// Compares the button's present state with the document and writes it back only on a difference,
// so a refresh without a change leaves the button alone. The group has a single button, hence
// entry 0.
void CABCEffectToolbar::UpdateSwitch() {
  const bool enabled = AreSwitchesEnabled();
  std::unique_ptr<NSLumControls::TButtonGroupState> state =
      NSLumControlsUtils::GetButtonGroupViewState(*fOnOffButton);
  const std::int32_t on = IsEffectOn() ? 1 : 0;
  if (state->enabled != (enabled ? 1 : 0) || state->entries[0].on != on) {
    state->enabled = enabled ? 1 : 0;
    state->entries[0].on = on;
    NSLumControlsUtils::SetButtonGroupViewState(*fOnOffButton, *state, false);
  }
  NSLumControlsUtils::SetMenuButtonEnabled(*fPresetMenuButton, enabled);
}

// Brings one heading, knob and value text in line with the document. The text comes as a function
// together with a key that stands for it, so the key has to differ whenever the text would.
void CABCEffectToolbar::UpdateTrio(std::size_t index, std::int32_t knobValue, std::int64_t textKey,
                                   const std::function<TUTF16String()>& text, bool enabled) {
  TEffectKnobTrio& trio = fTrios[index];
  // The last enabling is remembered in the trio, so the heading is touched only when it changes.
  if (trio.headingEnabled != (enabled ? 1 : 0)) {
    NSLumControlsUtils::SetStaticTextEnabled(*trio.heading, enabled);
    trio.headingEnabled = enabled ? 1 : 0;
  }
  trio.knob->SetEnabled(enabled);
  trio.knob->SetValue(knobValue);
  trio.shown.Show(*trio.value, textKey, enabled, text);
}

// The start of each effect strip: switch, logo and preset menu. The first separator is not
// included, and the layouts append it themselves.
void CABCEffectToolbar::AppendHead(TToolbarLayoutEntry& entry) {
  Append(entry, *fOnOffButton);
  Append(entry, static_cast<NSLumControls::ILayoutable&>(*fLogoPicture));
  Append(entry, *fPresetMenuButton);
}

void CABCEffectToolbar::AppendTrio(TToolbarLayoutEntry& entry, std::size_t index) {
  Append(entry, *fTrios[index].heading);
  Append(entry, static_cast<NSLumControls::ILayoutable&>(*fTrios[index].knob));
  Append(entry, GetKnobTextPad());
  Append(entry, *fTrios[index].value);
}

// Puts a pad on both sides of the line. The layouts append separator 0 directly, with a pad only
// behind it, so their calls to this method start at index 1.
void CABCEffectToolbar::AppendSeparator(TToolbarLayoutEntry& entry, std::size_t index) {
  Append(entry, GetSeparatorPad());
  Append(entry, *fSeparators[index]);
  Append(entry, GetSeparatorPad());
}

void CABCEffectToolbar::FinishEntry(TToolbarLayoutEntry& entry) {
  FinishToolbarLayoutEntry(entry, *fToolbarView);
}

// Finds the knob's index and hands the value to the derived class. During a drag the undo step
// stays open, so a whole drag becomes one step that KnobReleased closes. A knob that is not in
// fTrios is ignored, and so is one that SetKnobValue refuses.
void CABCEffectToolbar::KnobValueChanged(CSniporaKnobView* knob, std::int32_t value) {
  for (std::size_t i = 0; i < fTrios.size(); ++i) {
    if (fTrios[i].knob.get() != knob) continue;
    if (!SetKnobValue(i, value)) return;
    // A reset click sends no release: its step ends here.
    if (!knob->IsDragging()) AK::CloseUndoStep(fDocument);
    return;
  }
}

void CABCEffectToolbar::KnobReleased(CSniporaKnobView*) { AK::CloseUndoStep(fDocument); }

NSLumShell::TResult CABCEffectToolbar::Notify(NSLumControls::IButtonGroupView*, std::int32_t) {
  return NSLumShell::kOK;
}

// Asks for click tracking. The out pointer may be null, in which case nothing is written.
NSLumShell::TResult CABCEffectToolbar::QueryTrack(NSLumControls::IButtonGroupView*, std::int32_t* outTrack) {
  if (outTrack) *outTrack = NSLumControls::kTrackClick;
  return NSLumShell::kOK;
}

// The state that the button reports is not used. The change goes to the document, and UpdateSwitch
// later sets the button from there, so the document decides what is shown. The step is closed at
// once, since a click is a complete edit.
NSLumShell::TResult CABCEffectToolbar::ButtonToggled(NSLumControls::IButtonGroupView* view, std::int32_t,
                                                     std::int32_t) {
  return NSLumControlsUtils::AnswerWidgetCallback([&] {
    if (view != fOnOffButton.get()) return;
    ToggleEffect();
    AK::CloseUndoStep(fDocument);
  });
}

NSLumShell::TResult CABCEffectToolbar::Notify(NSLumControls::IMenuButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}

NSLumShell::TResult CABCEffectToolbar::QueryTrack(NSLumControls::IMenuButtonView*, std::int32_t* outTrack) {
  if (outTrack) *outTrack = NSLumControls::kTrackClick;
  return NSLumShell::kOK;
}

// Loads the preset's string by its position, so item 3 of the equalizer is string 8103, and lets
// the derived class apply it as one undo step. A failure is shown as an alert, with a message of
// its own for lack of memory.
NSLumShell::TResult CABCEffectToolbar::ItemChosen(NSLumControls::IMenuButtonView*, std::int32_t index) {
  return NSLumControlsUtils::AnswerWidgetCallback([&] {
    // The menu has its twenty items; any other index names no preset.
    if (index < 0 || index >= kPresetCount) return;
    const TUTF16String preset = String(static_cast<std::uint16_t>(fFirstPreset + index));
    try {
      // The derived classes read all values of a preset before they call the document. A string
      // that fails to parse therefore leaves the document unchanged.
      ApplyPreset(preset);
      AK::CloseUndoStep(fDocument);
    } catch (const std::bad_alloc&) {
      NSLumShellUtils::ShowAlert(GetApplicationAlertID(kPresetOutOfMemoryAlert), 0);
    } catch (...) {
      NSLumShellUtils::ShowAlert(GetApplicationAlertID(kPresetFailedAlert), 0);
    }
  });
}

// ---- CEqualizerToolBar

namespace {

// The rows must keep the order of the indexes, from the low cut to the high cut. Each limit
// appears again in ApplyPreset, so a changed range has to be changed in both places. Gains are
// thousandths of a decibel and Q values are thousandths, so 500 to 10000 means 0.5 to 10.0.
const std::vector<TEffectKnobSpec> kEqualizerKnobs = {
    {8000, true, 15, 12000, 50, 10, 15, 8502, "fLowCutHeadingStaticText", "fLowCutKnob", "fLowCutValueText"},
    {8001, true, 20, 3000, 12, 2, 100, 8503, "fLowFreqHeadingStaticText", "fLowFreqKnob",
     "fLowFreqValueText"},
    {8002, false, -18000, 18000, 200, 25, 0, 8504, "fLowGainHeadingStaticText", "fLowGainKnob",
     "fLowGainValueText"},
    {8003, false, 500, 10000, 50, 8, 1000, 8505, "fLowQHeadingStaticText", "fLowQKnob", "fLowQValueText"},
    {8004, true, 1500, 16000, 60, 12, 2500, 8506, "fHighFreqHeadingStaticText", "fHighFreqKnob",
     "fHighFreqValueText"},
    {8005, false, -18000, 18000, 200, 25, 0, 8507, "fHighGainHeadingStaticText", "fHighGainKnob",
     "fHighGainValueText"},
    {8006, false, 500, 10000, 50, 8, 1000, 8508, "fHighQHeadingStaticText", "fHighQKnob", "fHighQValueText"},
    {8007, true, 100, 20000, 60, 25, 20000, 8509, "fHighCutHeadingStaticText", "fHighCutKnob",
     "fHighCutValueText"},
};

}  // namespace

// The number 8100 is the string of the first preset.
CEqualizerToolBar::CEqualizerToolBar(NSLumShellGlue::CABCView& parent, CSniporaDocument& document)
    : CABCEffectToolbar(document, 8100) {
  // One text per knob in the order of the table. They are formatted with the same functions that
  // UpdateControls uses, so they have the form of the real values.
  const std::vector<TUTF16String> templates = {FormatFrequency(9900), FormatFrequency(9900), GainText(-18000),
                                               OneDecimal(10000),     FormatFrequency(9900), GainText(-18000),
                                               OneDecimal(10000),     FormatFrequency(9900)};
  Build(parent, "CEqualizerToolBar", "fEqualizerLogoPicture",
        {"fPresetsToLowCutSeparator", "fLowCutToLowSeparator", "fLowToHighSeparator",
         "fHighToHighCutSeparator"},
        kEqualizerKnobs, templates, "LabelEQ");
  Finish();
}

void CEqualizerToolBar::UpdateControls() {
  UpdateSwitch();
  const bool k = AreKnobsEnabled();
  const CSniporaDocument& d = fDocument;
  // The value serves as the text key as well, because these formats depend on nothing else. All of
  // them take one integer, so a plain function pointer is enough.
  auto trio = [&](std::size_t index, std::int32_t value, TUTF16String (*format)(std::int32_t)) {
    UpdateTrio(
        index, value, value, [&] { return format(value); }, k);
  };
  trio(kLowCut, d.GetEqLowCut(), &FormatFrequency);
  trio(kLowFrequency, d.GetEqLowFrequency(), &FormatFrequency);
  trio(kLowGain, d.GetEqLowGain(), &GainText);
  trio(kLowQ, d.GetEqLowQ(), &OneDecimal);
  trio(kHighFrequency, d.GetEqHighFrequency(), &FormatFrequency);
  trio(kHighGain, d.GetEqHighGain(), &GainText);
  trio(kHighQ, d.GetEqHighQ(), &OneDecimal);
  trio(kHighCut, d.GetEqHighCut(), &FormatFrequency);
}

// Lists the views from left to right. The entry is cleared first, so that nothing from an earlier
// filling stays in it. The pads separate knobs of one band, and the separators divide the bands.
void CEqualizerToolBar::FillToolbarLayout(TToolbarLayoutEntry& entry) {
  entry = TToolbarLayoutEntry{};
  AppendHead(entry);
  Append(entry, *fSeparators[0]);
  Append(entry, GetSeparatorPad());
  AppendTrio(entry, kLowCut);
  AppendSeparator(entry, 1);
  AppendTrio(entry, kLowFrequency);
  Append(entry, GetControlGroupPad());
  AppendTrio(entry, kLowGain);
  Append(entry, GetControlGroupPad());
  AppendTrio(entry, kLowQ);
  AppendSeparator(entry, 2);
  AppendTrio(entry, kHighFrequency);
  Append(entry, GetControlGroupPad());
  AppendTrio(entry, kHighGain);
  Append(entry, GetControlGroupPad());
  AppendTrio(entry, kHighQ);
  AppendSeparator(entry, 3);
  AppendTrio(entry, kHighCut);
  FinishEntry(entry);
}

void CEqualizerToolBar::ToggleEffect() { AK::SetEqOn(fDocument); }

// Reads the eight values by their labels, each with the limits of its knob, and hands them over in
// one call so that the preset is a single change.
void CEqualizerToolBar::ApplyPreset(const TUTF16String& p) {
  const std::int32_t lowCut = ParsePresetValue(p, u"LoCut:", 15, 12000);
  const std::int32_t low = ParsePresetValue(p, u"Low:", 20, 3000);
  const std::int32_t lowGain = ParsePresetValue(p, u"LowGain:", -18000, 18000);
  const std::int32_t lowQ = ParsePresetValue(p, u"LowQ:", 500, 10000);
  const std::int32_t high = ParsePresetValue(p, u"High:", 1500, 16000);
  const std::int32_t highGain = ParsePresetValue(p, u"HighGain:", -18000, 18000);
  const std::int32_t highQ = ParsePresetValue(p, u"HighQ:", 500, 10000);
  const std::int32_t highCut = ParsePresetValue(p, u"HighCut:", 100, 20000);
  // The document takes each band's Q before its gain.
  AK::SetEqAll(fDocument, lowCut, low, lowQ, lowGain, high, highQ, highGain, highCut);
}

// Routes a knob index to its undoable document call. False means that the index is unknown and
// nothing was changed, so the caller leaves the undo step alone.
bool CEqualizerToolBar::SetKnobValue(std::size_t knob, std::int32_t value) {
  switch (knob) {
    case kLowCut: AK::SetEqLowCut(fDocument, value); return true;
    case kLowFrequency: AK::SetEqLowFrequency(fDocument, value); return true;
    case kLowGain: AK::SetEqLowGain(fDocument, value); return true;
    case kLowQ: AK::SetEqLowQ(fDocument, value); return true;
    case kHighFrequency: AK::SetEqHighFrequency(fDocument, value); return true;
    case kHighGain: AK::SetEqHighGain(fDocument, value); return true;
    case kHighQ: AK::SetEqHighQ(fDocument, value); return true;
    case kHighCut: AK::SetEqHighCut(fDocument, value); return true;
    default: return false;
  }
}

// ---- CEnvelopeToolbar

namespace {

// Attack and decay are positions on a time scale and not milliseconds; the audio card manager
// supplies the times. The decay knob covers 58 to 750 and starts at its top, which means the
// longest decay.
const std::vector<TEffectKnobSpec> kEnvelopeKnobs = {
    {7000, false, 0, 520, 3, 0.4f, 21, 7502, "fAttackHeadingStaticText", "fAttackKnob", "fAttackValueText"},
    {7001, false, 58, kDecayKnobTop, 3, 0.35f, kDecayKnobTop, 7503, "fDecayHeadingStaticText", "fDecayKnob",
     "fDecayValueText"},
    {7002, false, 0, 100, 0.6f, 0.09f, 40, 7504, "fStretchHeadingStaticText", "fStretchKnob",
     "fStretchValueText"},
};

}  // namespace

CEnvelopeToolbar::CEnvelopeToolbar(NSLumShellGlue::CABCView& parent, CSniporaDocument& document)
    : CABCEffectToolbar(document, 7100) {
  // One text per knob, again in the order of the table: attack, decay, stretch.
  const std::vector<TUTF16String> templates = {FormatMilliseconds(500.0f), FormatMillisecondValue(900),
                                               StretchText(100)};
  Build(parent, "CEnvelopeToolbar", "fEnvelopeLogoPicture",
        {"fPresetsToAttackSeparator", "fDecayToStretchSeparator"}, kEnvelopeKnobs, templates,
        "LabelEnvelope");
  Finish();
}

void CEnvelopeToolbar::UpdateControls() {
  UpdateSwitch();
  const bool k = AreKnobsEnabled();
  // The time texts depend on the output sample rate too.
  const std::int64_t rate = static_cast<std::int64_t>(GetAudioCardManager().GetSampleRate()) << 32;
  // The value is made unsigned before it is joined with the rate. A negative one would otherwise
  // spread its sign over the rate's half of the key.
  const std::int32_t attack = fDocument.GetEnvelopeAttack();
  UpdateTrio(
      kAttack, attack, rate | static_cast<std::uint32_t>(attack),
      [&] { return FormatMilliseconds(GetAudioCardManager().GetEnvelopeAttackTimeMs(attack)); }, k);
  const std::int32_t decay = fDocument.GetEnvelopeDecay();
  // The knob is limited to its range, but the text and the key use the true decay. A decay of 1023
  // puts the knob at 750 with the text of string 920; a decay of 900 also puts it at 750 but shows
  // its time in milliseconds, and 20 puts it at 58.
  UpdateTrio(
      kDecay, std::clamp(decay, 58, kDecayKnobTop), rate | static_cast<std::uint32_t>(decay),
      [&] {
        return decay == kLongestDecay
                   ? String(920)
                   : FormatMillisecondValue(TruncatedMs(GetAudioCardManager().GetEnvelopeDecayTimeMs(decay)));
      },
      k);
  // The stretch is a percentage and does not depend on the sample rate, so the value alone is the
  // key.
  const std::int32_t stretch = fDocument.GetEnvelopeStretch();
  UpdateTrio(
      kStretch, stretch, stretch, [&] { return StretchText(stretch); }, k);
}

// Attack and decay stand together as the two times, and the separator sets the stretch apart from
// them.
void CEnvelopeToolbar::FillToolbarLayout(TToolbarLayoutEntry& entry) {
  entry = TToolbarLayoutEntry{};
  AppendHead(entry);
  Append(entry, *fSeparators[0]);
  Append(entry, GetSeparatorPad());
  AppendTrio(entry, kAttack);
  Append(entry, GetControlGroupPad());
  AppendTrio(entry, kDecay);
  AppendSeparator(entry, 1);
  AppendTrio(entry, kStretch);
  FinishEntry(entry);
}

void CEnvelopeToolbar::ToggleEffect() { AK::SetEnvelopeOn(fDocument); }

// The decay may be 0 to 1023 here, which is more than the knob can reach. It goes to the document
// as written: a preset decay of 750 stays 750 and does not become 1023 as it does from the knob.
void CEnvelopeToolbar::ApplyPreset(const TUTF16String& p) {
  AK::SetEnvelopeAll(fDocument, ParsePresetValue(p, u"Attack:", 0, 520),
                     ParsePresetValue(p, u"Decay:", 0, 1023), ParsePresetValue(p, u"Stretch:", 0, 100));
}

bool CEnvelopeToolbar::SetKnobValue(std::size_t knob, std::int32_t value) {
  switch (knob) {
    case kAttack: AK::SetEnvelopeAttack(fDocument, value); return true;
    // Only the top position is translated: 749 stays 749, while 750 becomes 1023.
    case kDecay: AK::SetEnvelopeDecay(fDocument, value == kDecayKnobTop ? kLongestDecay : value); return true;
    case kStretch: AK::SetEnvelopeStretch(fDocument, value); return true;
    default: return false;
  }
}

// ---- CTransientToolbar

namespace {

// Threshold and ratio are stored as 0 to 127 and only converted for display. Attack and release
// are positions on the time scale.
const std::vector<TEffectKnobSpec> kCompressorKnobs = {
    {9000, false, 0, 127, 0.7f, 0.13f, 77, 9502, "fThresholdHeadingStaticText", "fThresholdKnob",
     "fThresholdValueText"},
    {9001, false, 0, 127, 0.7f, 0.13f, 39, 9503, "fRatioHeadingStaticText", "fRatioKnob", "fRatioValueText"},
    {9002, false, 0, 520, 3, 0.3f, 193, 9504, "fAttackHeadingStaticText", "fAttackKnob", "fAttackValueText"},
    {9003, false, 134, 666, 3, 0.3f, 350, 9505, "fReleaseHeadingStaticText", "fReleaseKnob",
     "fReleaseValueText"},
};

}  // namespace

// Besides the common views, this toolbar has a gain meter with a text on each side, and it listens
// to the audio card. Both come on top of the sequence of Build and Finish.
CTransientToolbar::CTransientToolbar(NSLumShellGlue::CABCView& parent, CSniporaDocument& document)
    : CABCEffectToolbar(document, 9100) {
  const std::vector<TUTF16String> templates = {FormatGainDb(-50), Integer(99), FormatMilliseconds(500.0f),
                                               FormatMillisecondValue(990)};
  Build(parent, "CTransientToolbar", "fCompressorLogoPicture",
        {"fPresetsToThresholdSeparator", "fAmountToAttackSeparator", "fReleaseToGainMeterSeparator"},
        kCompressorKnobs, templates, "LabelTransientShaper");
  // The two texts mark the ends of the meter, -12 dB on the left and 12 dB on the right. They and
  // the meter are created before Finish, so that the first refresh already sets their enabling.
  fBeforeGainMeterText = MakeText(*fToolbarParent, u"Gain " + Integer(-12) + u" dB", kAlignLeft, 4,
                                  "CTransientToolbar::fBeforeGainMeterText");
  fAfterGainMeterText = MakeText(*fToolbarParent, Integer(12) + u" dB", kAlignRight, 4,
                                 "CTransientToolbar::fAfterGainMeterText");
  fGainMeter = NSLumShellGlue::MakeSharedView(
      new CCompressorMeterView(*fToolbarParent, document, "CTransientToolbar::fGainMeter"));
  Finish();
  // The flag is set only after AddListener has succeeded, so the destructor removes just what was
  // added. If it throws, the destructor of this class does not run, so the document's listener is
  // removed here before the members are destroyed.
  try {
    GetAudioCardManager().AddListener(this);
    fListeningToCard = true;
  } catch (...) {
    fDocument.RemoveListener(this);
    throw;
  }
}

// The audio card manager may already be gone when the toolbar is destroyed, so its existence is
// checked first. Exceptions are swallowed, because a destructor must not let them out.
CTransientToolbar::~CTransientToolbar() {
  try {
    if (fListeningToCard && HasAudioCardManager()) GetAudioCardManager().RemoveListener(this);
  } catch (...) {
  }
}

// A new card can bring another sample rate, which changes the shown times though the document
// stays the same.
void CTransientToolbar::AudioCardChanged() { UpdateControls(); }

void CTransientToolbar::UpdateControls() {
  UpdateSwitch();
  const bool k = AreKnobsEnabled();
  const CSniporaDocument& d = fDocument;
  // The values are read once, so the knob, the key and the text of a trio are sure to agree.
  const std::int32_t threshold = d.GetCompressorThreshold(), ratio = d.GetCompressorRatio();
  const std::int32_t attack = d.GetCompressorAttack(), release = d.GetCompressorRelease();
  UpdateTrio(
      kThreshold, threshold, threshold, [&] { return FormatCompressorThreshold(threshold); }, k);
  UpdateTrio(
      kRatio, ratio, ratio, [&] { return FormatCompressorRatio(ratio); }, k);
  // The time texts depend on the output sample rate too.
  const std::int64_t rate = static_cast<std::int64_t>(GetAudioCardManager().GetSampleRate()) << 32;
  // The key joins rate and value as in the envelope toolbar. The release below uses the same scale
  // but is cut to whole milliseconds.
  UpdateTrio(
      kAttack, attack, rate | static_cast<std::uint32_t>(attack),
      [&] { return FormatMilliseconds(TimeOfIndex(attack)); }, k);
  UpdateTrio(
      kRelease, release, rate | static_cast<std::uint32_t>(release),
      [&] { return FormatMillisecondValue(TruncatedMs(TimeOfIndex(release))); }, k);
  // The meter and its texts belong to this class and not to a trio, so they are enabled here along
  // with the knobs. They are null until the constructor has made them, hence the tests.
  if (fBeforeGainMeterText) NSLumControlsUtils::SetStaticTextEnabled(*fBeforeGainMeterText, k);
  if (fGainMeter) fGainMeter->SetEnabled(k);
  if (fAfterGainMeterText) NSLumControlsUtils::SetStaticTextEnabled(*fAfterGainMeterText, k);
}

// Ends with the meter between its two texts, behind the third separator. The views are used
// without a null test, so this may be called only on a fully constructed toolbar.
void CTransientToolbar::FillToolbarLayout(TToolbarLayoutEntry& entry) {
  entry = TToolbarLayoutEntry{};
  AppendHead(entry);
  Append(entry, *fSeparators[0]);
  Append(entry, GetSeparatorPad());
  AppendTrio(entry, kThreshold);
  Append(entry, GetControlGroupPad());
  AppendTrio(entry, kRatio);
  AppendSeparator(entry, 1);
  AppendTrio(entry, kAttack);
  Append(entry, GetControlGroupPad());
  AppendTrio(entry, kRelease);
  AppendSeparator(entry, 2);
  Append(entry, *fBeforeGainMeterText);
  Append(entry, static_cast<NSLumControls::ILayoutable&>(*fGainMeter));
  Append(entry, *fAfterGainMeterText);
  FinishEntry(entry);
}

void CTransientToolbar::ToggleEffect() { AK::SetCompressorOn(fDocument); }

// The limits are those of the knobs, so a preset within them can also be reached by hand. All four
// values are read before the document is called once.
void CTransientToolbar::ApplyPreset(const TUTF16String& p) {
  AK::SetCompressorAll(fDocument, ParsePresetValue(p, u"Threshold:", 0, 127),
                       ParsePresetValue(p, u"Ratio:", 0, 127), ParsePresetValue(p, u"Attack:", 0, 520),
                       ParsePresetValue(p, u"Release:", 134, 666));
}

// The knobs pass their values on unchanged, without a special top position as in the envelope's
// decay. An unknown index gives false and changes nothing.
bool CTransientToolbar::SetKnobValue(std::size_t knob, std::int32_t value) {
  switch (knob) {
    case kThreshold: AK::SetCompressorThreshold(fDocument, value); return true;
    case kRatio: AK::SetCompressorRatio(fDocument, value); return true;
    case kAttack: AK::SetCompressorAttack(fDocument, value); return true;
    case kRelease: AK::SetCompressorRelease(fDocument, value); return true;
    default: return false;
  }
}

}  // namespace NSSnipora
