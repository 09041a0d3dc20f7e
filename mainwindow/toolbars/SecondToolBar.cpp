/*
 * Builds one toolbar row over a document and keeps the two in step. The constructor creates the
 * strip, then the texts, knobs, fader and tempo field on it, fills them through UpdateControls and
 * only then registers as a document listener. User input takes the other direction: widget
 * callbacks turn a fader, knob or field change into an AK call on the document, and the listener
 * callbacks bring UpdateControls back to rewrite the views. Edits made during a knob drag stay in
 * one undo step until CloseUndoStep. FillToolbarLayout lists the views, in order, for the layout.
 */
#include "mainwindow/toolbars/SecondToolBar.h"

#include <algorithm>
#include <cmath>

#include "app/ValueFormatters.h"
#include "document/DocumentUndoableAK.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/glue/WidgetEditing.h"
#include "mainwindow/SniporaWindow.h"
#include "mainwindow/toolbars/ToolbarParts.h"

namespace NSSnipora {
namespace {

using namespace NSToolbarParts;
namespace AK = NSDocumentUndoableAK;

// Tempos are held in thousandths of a BPM: 20000 is 20 BPM and 450000 is 450 BPM. The knob's
// range, its default and the parsed field text all keep to these two bounds.
constexpr std::int32_t kMinimumTempo = 20000;
constexpr std::int32_t kMaximumTempo = 450000;

// ">" before a tempo of 999.999 or more, then the tempo and its unit.
TUTF16String OriginalTempoText(std::int32_t tempo, const TUTF16String& unit) {
  TUTF16String text = tempo > 999998 ? u">" : u"";
  text += FormatTempo(tempo);
  text += u' ';
  text += unit;
  return text;
}

void SetEnabled(NSLumControls::IStaticTextView& view, bool enabled) {
  NSLumControlsUtils::SetStaticTextEnabled(view, enabled);
}

}  // namespace

// Leaves outTempo untouched when it returns false.
bool ParseTempoFieldText(const TUTF16String& text, std::int32_t& outTempo) {
  double value = 0;
  if (text.empty() || !NSTextPackageUtils::ParseLocalizedDouble(text, value)) return false;
  // A text such as "NaN" or "inf" parses; neither is a tempo.
  if (!std::isfinite(value)) return false;
  // Clamping comes before the cast, because converting a double beyond the int32 range is
  // undefined. A text of "5" gives 5000 and is raised to 20000; "500" gives 500000 and is lowered
  // to 450000.
  const double tempo =
      std::clamp(value * 1000.0, static_cast<double>(kMinimumTempo), static_cast<double>(kMaximumTempo));
  outTempo = static_cast<std::int32_t>(tempo);
  return true;
}

// The document is kept by reference and has to outlive the toolbar, since the destructor still
// calls it.
CSecondToolBar::CSecondToolBar(NSLumShellGlue::CABCView& parent, CSniporaDocument& document)
    : fDocument(document) {
  // The strip comes first: MakeToolbarStrip sets fToolbarParent, and the controls below are
  // created as children of that view.
  fToolbarView = MakeToolbarStrip(parent, 0, fToolbarParent, "CSecondToolBar::fToolbarView");
  NSLumShellGlue::CABCView& strip = *fToolbarParent;
  fSensitivityToGateSeparator = MakeSeparator(strip, "CSecondToolBar::fSensitivityToGateSeparator");
  fGateToPitchSeparator = MakeSeparator(strip, "CSecondToolBar::fGateToPitchSeparator");
  fPitchToGainSeparator = MakeSeparator(strip, "CSecondToolBar::fPitchToGainSeparator");
  fGainToTempoSeparator = MakeSeparator(strip, "CSecondToolBar::fGainToTempoSeparator");

  fSensitivityText = MakeText(strip, String(6000), kAlignLeft, 3, "CSecondToolBar::fSensitivityText");
  // A text view is fitted to the text it is created with, so the value views get a long sample,
  // here 99, and UpdateControls then writes the document's value over it. A shorter sample would
  // leave too little room for later values.
  fSensitivityShownText =
      MakeText(strip, Integer(99), kAlignLeft, 3, "CSecondToolBar::fSensitivityShownText");
  fNumSlicesText =
      MakeText(strip, u"Slices: " + Integer(9999), kAlignRight, 3, "CSecondToolBar::fNumSlicesText");
  fGateSensitivityText = MakeText(strip, String(6001), kAlignLeft, 3, "CSecondToolBar::fGateSensitivityText");
  // The gate knob's top value, 999, shows as 99.9.
  fGateSensitivityShownText =
      MakeText(strip, Decimal(99.9, 1), kAlignLeft, 3, "CSecondToolBar::fGateSensitivityShownText");
  fPitchText = MakeText(strip, String(6002), kAlignLeft, 3, "CSecondToolBar::fPitchText");
  // The lowest pitch, -2400, shows as -24.00; its sign and two decimals make it the longest pitch
  // text.
  fPitchShownText = MakeText(strip, Decimal(-24.0, 2), kAlignLeft, 3, "CSecondToolBar::fPitchShownText");
  fProcessingGainText = MakeText(strip, String(6003), kAlignLeft, 3, "CSecondToolBar::fProcessingGainText");
  // A gain of 1, the smallest above zero, is 20 * log10(1 / 1000) = -60 dB.
  fProcessingGainShownText =
      MakeText(strip, FormatGainDb(-60.0), kAlignLeft, 3, "CSecondToolBar::fProcessingGainShownText");
  fPreviewTempoText = MakeText(strip, String(6004), kAlignLeft, 3, "CSecondToolBar::fPreviewTempoText");
  fBPMText = MakeText(strip, String(6005), kAlignLeft, 9, "CSecondToolBar::fBPMText");
  fOriginalTempoTitle = MakeText(strip, String(5004), kAlignLeft, 3, "CSecondToolBar::fOriginalTempoTitle");
  // The sample tempo is the first one that OriginalTempoText marks with ">", so the fitted width
  // has room for the mark.
  fOriginalTempoText =
      MakeText(strip, OriginalTempoText(999999, u"BPM"), kAlignLeft, 3, "CSecondToolBar::fOriginalTempoText");

  const NSCorvane::TRect empty;
  fGateSensitivityKnob = NSLumShellGlue::MakeSharedView(new CSniporaKnobView(
      strip, empty, this, 0, 999, 5.0f, 0.5f, true, 0, String(6506), "CSecondToolBar::fGateSensitivityKnob"));
  // Pitch counts in hundredths, so the ends of the range stand for -24.00 and 24.00.
  fPitchKnob = NSLumShellGlue::MakeSharedView(new CSniporaKnobView(
      strip, empty, this, -2400, 2400, 25.0f, 0.5f, true, 0, String(6507), "CSecondToolBar::fPitchKnob"));
  // Gain is a linear factor times 1000: 1000 is 0 dB, and the top value 7943 is 20 * log10(7.943),
  // about 18 dB.
  fProcessingGainKnob = NSLumShellGlue::MakeSharedView(
      new CSniporaLogKnobView(strip, empty, this, 0, 7943, 40.0f, 4.0f, true, 1000, String(6508),
                              "CSecondToolBar::fProcessingGainKnob"));
  // The minimum serves only as a first default; UpdateControls replaces it with the document's
  // original tempo, clamped to the same range.
  fPreviewTempoKnob = NSLumShellGlue::MakeSharedView(
      new CSniporaKnobView(strip, empty, this, kMinimumTempo, kMaximumTempo, 1000.0f, 100.0f, true,
                           kMinimumTempo, String(6509), "CSecondToolBar::fPreviewTempoKnob"));

  const std::int32_t sliderThickness =
      NSLumControlsUtils::GetSliderSize(NSLumControls::kSizeNormal, NSLumControls::kSizeNormal);
  fSensitivityFader = NSLumControlsUtils::CreateSliderView(
      strip, NSCorvane::TRect(0, 0, 126, static_cast<float>(sliderThickness)), this, String(6504), 99, 0,
      NSLumControls::kSizeNormal, NSLumControls::kSizeNormal, "CSecondToolbar::fSensitivityFader");
  // The width is measured from 999.999, which has as many digits as the highest tempo allowed,
  // 450.000.
  const NSCorvane::TSize fieldSize = NSLumControlsUtils::MeasureTextField(
      Decimal(999.999, 3), 100, NSLumControls::kSizeSmall, NSLumControls::kSizeNormal);
  fPreviewTempoTextEdit = NSLumControlsUtils::CreateTextFieldView(
      strip, NSCorvane::TRect(0, 0, fieldSize.width + 2, fieldSize.height), this, u"",
      NSLumControls::kSizeNormal, true, String(6510), NSLumControls::kSizeSmall,
      NSLumControls::kFontSmallSystem, "CSecondToolBar::fPreviewTempoTextEdit");

  // Has to follow the creation of all the views, since it dereferences them. Running it before
  // registration lets the row show the document's values without waiting for a first notification.
  UpdateControls();
  try {
    // A constructor that throws gets no destructor call, so the catch block itself takes this
    // object off the listener list; a pointer left there would outlive the object.
    fDocument.AddListener(this);
  } catch (...) {
    fDocument.RemoveListener(this);
    throw;
  }
}

CSecondToolBar::~CSecondToolBar() {
  // An exception that leaves a destructor ends the program, so one from RemoveListener stops here.
  try {
    fDocument.RemoveListener(this);
  } catch (...) {
  }
}

// Pulls the whole state from the document instead of asking what changed, so the same call serves
// each notification. Gate, pitch, gain and preview tempo are enabled only while the preview is
// active; sensitivity, slice count and original tempo stay enabled.
void CSecondToolBar::UpdateControls() {
  const bool active = fDocument.IsPreviewActive();
  // Bars or beats alone are enough. With both at zero the slice count shows 0 and the original
  // tempo shows a fixed text.
  const bool hasLength = fDocument.GetBars() != 0 || fDocument.GetBeats() != 0;

  SetEnabled(*fSensitivityText, true);
  NSLumControls::TSliderState slider = NSLumControlsUtils::GetSliderViewState(*fSensitivityFader);
  // The state is written back only when position or enabling differs, which spares the fader a
  // needless update.
  if (slider.position != fDocument.GetSensitivity() || slider.enabled != 1) {
    slider.position = fDocument.GetSensitivity();
    slider.enabled = 1;
    NSLumControlsUtils::SetSliderViewState(*fSensitivityFader, slider);
  }
  const std::int32_t sensitivity = fDocument.GetSensitivity();
  // The number is the cache key: the lambda that formats it runs only when the number or the
  // enabled flag differs from the last call.
  fShown[kSensitivityShown].Show(*fSensitivityShownText, sensitivity, true,
                                 [&] { return Integer(sensitivity); });

  SetEnabled(*fGateSensitivityText, active);
  const std::int32_t gate = fDocument.GetGate();
  fGateSensitivityKnob->SetValue(gate);
  fGateSensitivityKnob->SetEnabled(active);
  // Zero has a text of its own; other values are tenths, so 125 shows as 12.5.
  fShown[kGateShown].Show(*fGateSensitivityShownText, gate, active,
                          [&] { return gate == 0 ? String(9) : Decimal(gate / 10.0, 1); });

  const std::int32_t slices = hasLength ? fDocument.GetExportSliceCount() : 0;
  fShown[kSlicesShown].Show(*fNumSlicesText, slices, true, [&] { return u"Slices: " + Integer(slices); });

  SetEnabled(*fPitchText, active);
  // The knob's range of -2400 to 2400 fits in 16 bits. A pitch of 150 shows as 1.50.
  const auto pitch = static_cast<std::int16_t>(fDocument.GetPitch());
  fPitchKnob->SetValue(pitch);
  fPitchKnob->SetEnabled(active);
  fShown[kPitchShown].Show(*fPitchShownText, pitch, active, [&] { return Decimal(pitch / 100.0, 2); });

  SetEnabled(*fProcessingGainText, active);
  const std::int32_t gain = fDocument.GetProcessingGain();
  fProcessingGainKnob->SetValue(gain);
  fProcessingGainKnob->SetEnabled(active);
  // A gain of 500 gives about -6.02 dB. Negative values are raised to 0 first, as their logarithm
  // would be NaN; 0 itself passes minus infinity to FormatGainDb.
  fShown[kGainShown].Show(*fProcessingGainShownText, gain, active,
                          [&] { return FormatGainDb(20.0 * std::log10(std::max(gain, 0) / 1000.0)); });

  SetEnabled(*fPreviewTempoText, active);
  fPreviewTempoKnob->SetValue(fDocument.GetPreviewTempo());
  // The default follows the document, so it is set again on each update. An original tempo of
  // 480000 lies above the range and gives a default of 450000.
  fPreviewTempoKnob->SetDefaultValue(std::clamp(fDocument.GetOriginalTempo(), kMinimumTempo, kMaximumTempo));
  fPreviewTempoKnob->SetEnabled(active);
  const TUTF16String tempoText = FormatTempo(fDocument.GetPreviewTempo());
  // Comparing first leaves the field alone when it already holds the document's tempo.
  if (NSLumControlsUtils::GetTextFieldText(*fPreviewTempoTextEdit) != tempoText)
    NSLumControlsUtils::SetTextFieldText(*fPreviewTempoTextEdit, tempoText, true);
  NSLumControlsUtils::SetTextFieldEnabled(*fPreviewTempoTextEdit, active);

  SetEnabled(*fBPMText, active);
  SetEnabled(*fOriginalTempoTitle, true);
  // Without a length the key is one no tempo has.
  const std::int64_t original = hasLength ? fDocument.GetOriginalTempo() : -1;
  // The key -1 selects the text for a document without a length, so a change between that state
  // and a real tempo changes the key and redraws the text.
  fShown[kOriginalTempoShown].Show(*fOriginalTempoText, original, true, [&] {
    if (original < 0) return String(5006);
    return OriginalTempoText(static_cast<std::int32_t>(original), String(5007));
  });
}

// Resetting the entry sets its count to zero, so a refill starts at the first item. The order of
// the Append calls is the order of the items. With four separators of three items each the row
// takes 34 items, which has to stay within the capacity AppendToolbarLayoutItem checks.
void CSecondToolBar::FillToolbarLayout(TToolbarLayoutEntry& entry) {
  entry = TToolbarLayoutEntry{};
  NSLumControls::ILayoutable& separatorPad = GetSeparatorPad();
  NSLumControls::ILayoutable& textPad = GetKnobTextPad();
  // The same pad object goes in on both sides of each line; it can be repeated because an item
  // holds a pointer and a measured size.
  auto separator = [&](NSLumControls::IWidgetView& line) {
    Append(entry, separatorPad);
    Append(entry, line);
    Append(entry, separatorPad);
  };
  Append(entry, *fSensitivityText);
  Append(entry, *fSensitivityFader);
  Append(entry, *fSensitivityShownText);
  Append(entry, *fNumSlicesText);
  separator(*fSensitivityToGateSeparator);
  Append(entry, *fGateSensitivityText);
  // The cast picks the Append overload that takes a layoutable directly, without the lookup a
  // widget view needs.
  Append(entry, static_cast<NSLumControls::ILayoutable&>(*fGateSensitivityKnob));
  Append(entry, textPad);
  Append(entry, *fGateSensitivityShownText);
  separator(*fGateToPitchSeparator);
  Append(entry, *fPitchText);
  Append(entry, static_cast<NSLumControls::ILayoutable&>(*fPitchKnob));
  Append(entry, textPad);
  Append(entry, *fPitchShownText);
  separator(*fPitchToGainSeparator);
  Append(entry, *fProcessingGainText);
  Append(entry, static_cast<NSLumControls::ILayoutable&>(*fProcessingGainKnob));
  Append(entry, textPad);
  Append(entry, *fProcessingGainShownText);
  separator(*fGainToTempoSeparator);
  Append(entry, *fPreviewTempoText);
  Append(entry, static_cast<NSLumControls::ILayoutable&>(*fPreviewTempoKnob));
  Append(entry, *fPreviewTempoTextEdit);
  Append(entry, *fBPMText);
  Append(entry, *fOriginalTempoTitle);
  Append(entry, *fOriginalTempoText);
  // Comes last to add what the items do not supply: the strip that carries them, the row height
  // and the flag.
  FinishToolbarLayoutEntry(entry, *fToolbarView);
}

// ---- Slider

NSLumShell::TResult CSecondToolBar::Notify(NSLumControls::ISliderView*, std::int32_t) {
  // Nothing to do here: fader moves become edits in SliderAction.
  return NSLumShell::kOK;
}

NSLumShell::TResult CSecondToolBar::QueryTrack(NSLumControls::ISliderView*, std::int32_t* outTrack) {
  if (outTrack) *outTrack = NSLumControls::kTrackClick;
  return NSLumShell::kOK;
}

NSLumShell::TResult CSecondToolBar::TrackingStarted(NSLumControls::ISliderView*) { return NSLumShell::kOK; }
NSLumShell::TResult CSecondToolBar::TrackingEnded(NSLumControls::ISliderView*) { return NSLumShell::kOK; }

NSLumShell::TResult CSecondToolBar::SliderAction(NSLumControls::ISliderView* view, std::int32_t part,
                                                 std::int32_t value) {
  // The lambda holds the work and AnswerWidgetCallback supplies the result code. The early return
  // for other parts leaves the document unedited.
  return NSLumControlsUtils::AnswerWidgetCallback([&] {
    std::int32_t sensitivity = 0;
    // This test relies on the step and page codes lying together, from step down to page up. For
    // these the new position is read from the fader's state; for the thumb it comes in as value. A
    // null view falls back to the row's own fader.
    if (part >= NSLumControls::kSliderStepDown && part <= NSLumControls::kSliderPageUp)
      sensitivity = NSLumControlsUtils::GetSliderViewState(view ? *view : *fSensitivityFader).position;
    else if (part == NSLumControls::kSliderThumb)
      sensitivity = value;
    else
      return;
    // Successive moves merge into one step until another action closes it.
    AK::SetSensitivity(fDocument, sensitivity);
  });
}

// ---- Knobs

void CSecondToolBar::KnobPressed(CSniporaKnobView*) { FocusDocumentWaveform(fDocument); }

// One handler serves four knobs, told apart by address; a knob that is none of them changes
// nothing. While a drag lasts the undo step stays open, so its values can merge, and KnobReleased
// closes it.
void CSecondToolBar::KnobValueChanged(CSniporaKnobView* knob, std::int32_t value) {
  if (knob == fGateSensitivityKnob.get())
    AK::SetGate(fDocument, value);
  else if (knob == fPitchKnob.get())
    AK::SetPitch(fDocument, value);
  else if (knob == fProcessingGainKnob.get())
    AK::SetProcessingGain(fDocument, value);
  else if (knob == fPreviewTempoKnob.get())
    AK::SetPreviewTempo(fDocument, value);
  else
    return;
  // A reset click sends no release: its step ends here.
  if (!knob->IsDragging()) AK::CloseUndoStep(fDocument);
}

// Ends the step that KnobValueChanged left open during the drag, so the next drag starts a new
// one.
void CSecondToolBar::KnobReleased(CSniporaKnobView*) { AK::CloseUndoStep(fDocument); }

// ---- Tempo field

void CSecondToolBar::ApplyTempoText() {
  std::int32_t tempo = 0;
  if (ParseTempoFieldText(NSLumControlsUtils::GetTextFieldText(*fPreviewTempoTextEdit), tempo) &&
      tempo != fDocument.GetPreviewTempo()) {
    // Reached only for a tempo that parsed and differs from the current one. Typing 120 while the
    // document is at 120000 therefore adds no undo step. The step is closed at once because a
    // typed tempo is a complete action.
    AK::SetPreviewTempo(fDocument, tempo);
    AK::CloseUndoStep(fDocument);
  }
  // Runs whether or not the text was accepted: an unreadable text gives way to the document's
  // tempo, and a clamped one to the value really set.
  NSLumControlsUtils::SetTextFieldText(*fPreviewTempoTextEdit, FormatTempo(fDocument.GetPreviewTempo()),
                                       true);
}

NSLumShell::TResult CSecondToolBar::Notify(NSLumControls::ITextFieldView*, std::int32_t) {
  // The state of the edit commands depends on the field, so an event from it asks for that state
  // to be worked out again.
  return NSLumControlsUtils::AnswerWidgetCallback([] { NSLumShellUtils::InvalidateCommandStatus(); });
}

NSLumShell::TResult CSecondToolBar::ReturnPressed(NSLumControls::ITextFieldView*, std::int32_t* outHandled) {
  return NSLumControlsUtils::AnswerWidgetCallback([&] {
    // The text is applied before the focus moves to the waveform, while the field still holds what
    // was typed.
    ApplyTempoText();
    if (outHandled) *outHandled = 1;
    FocusDocumentWaveform(fDocument);
  });
}

NSLumShell::TResult CSecondToolBar::KeyFilter(NSLumControls::ITextFieldView*, const NSLumShell::TKeyEvent&,
                                              std::int32_t* outHandled) {
  // Reports the key as not handled, so this object claims no keystrokes.
  if (outHandled) *outHandled = 0;
  return NSLumShell::kOK;
}

NSLumShell::TResult CSecondToolBar::FilterText(NSLumControls::ITextFieldView*, char16_t*, std::int32_t*,
                                               std::int32_t*) {
  // Text and selection pass unchanged; what was typed is judged only when ApplyTempoText parses
  // it.
  return NSLumShell::kOK;
}

NSLumShell::TResult CSecondToolBar::TextChanged(NSLumControls::ITextFieldView*) {
  return NSLumControlsUtils::AnswerWidgetCallback([] { NSLumShellUtils::InvalidateCommandStatus(); });
}

NSLumShell::TResult CSecondToolBar::EditingEnded(NSLumControls::ITextFieldView*) {
  // Leaving the field applies the text just as Return does, but does not move the focus.
  return NSLumControlsUtils::AnswerWidgetCallback([&] { ApplyTempoText(); });
}

NSLumShell::TResult CSecondToolBar::UpdateEditCommands(NSLumControls::ITextFieldView* view,
                                                       NSLumShell::IMenuBar* menuStatus) {
  return NSLumControlsUtils::AnswerWidgetCallback([&] {
    if (view && menuStatus) NSLumControlsUtils::UpdateTextFieldEditCommands(*view, *menuStatus);
  });
}

NSLumShell::TResult CSecondToolBar::EditCommand(NSLumControls::ITextFieldView* view,
                                                const NSLumShell::TCommandEvent& event,
                                                std::int32_t* outHandled) {
  return NSLumControlsUtils::AnswerWidgetCallback([&] {
    // Without a view the command counts as not handled, and the short-circuit keeps the null
    // pointer from being dereferenced.
    const bool handled = view && NSLumControlsUtils::HandleTextFieldEditCommand(*view, event);
    if (outHandled) *outHandled = handled ? 1 : 0;
  });
}

}  // namespace NSSnipora
