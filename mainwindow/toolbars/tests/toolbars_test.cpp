// The toolbar rows of a document window on the real Qt shell: the layout
// record the container hands the widget library's manager, knob drags with
// real mouse input (coarse, fine, detents, the reset click), the slice row
// and the effect rows against the document, each gesture one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ValueFormatters.h"
#include "document/DocumentUndoableAK.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetGlue.h"
#include "mainwindow/toolbars/EffectToolbars.h"
#include "mainwindow/toolbars/SecondToolBar.h"
#include "mainwindow/toolbars/tests/ToolbarTestWindow.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "platform/lumshell/LumShellQtTesting.h"

using namespace NSSnipora;
using namespace NSToolbarTest;
namespace AK = NSDocumentUndoableAK;

namespace {

using ToolbarRows = ToolbarWindow;

// ---- The container

TEST_F(ToolbarRows, TheManagerHoldsTheFourRowsInOrderAndKeepsThemWhenMoved) {
  const std::unique_ptr<TToolbarManagerRecord> record = Rows().ReadLayoutRecord();
  ASSERT_EQ(record->count, 4);
  EXPECT_EQ(record->flag, 1);
  const int expectedItems[] = {34, 21, 32, 50};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(record->entries[i].toolbar, nullptr);
    EXPECT_EQ(record->entries[i].count, expectedItems[i]);
    EXPECT_EQ(record->entries[i].flag, 1);
    EXPECT_EQ(record->entries[i].height, static_cast<std::int32_t>(GetToolbarHeight()));
  }
  EXPECT_EQ(Rows().GetHeight(), 4 * static_cast<float>(static_cast<std::int32_t>(GetToolbarHeight())));

  Rows().SetPosition(NSCorvane::TRect(10, 20, 500, 21));
  const std::unique_ptr<TToolbarManagerRecord> moved = Rows().ReadLayoutRecord();
  EXPECT_EQ(moved->left, 10);
  EXPECT_EQ(moved->top, 20);
  EXPECT_EQ(moved->width, 10000);
  ASSERT_EQ(moved->count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(moved->entries[i].count, record->entries[i].count);
}

TEST_F(ToolbarRows, EveryRowFitsTheDefaultWindowWidth) {
  const std::unique_ptr<TToolbarManagerRecord> record = Rows().ReadLayoutRecord();
  for (int i = 0; i < record->count; ++i) {
    SCOPED_TRACE(i);
    const TToolbarLayoutEntry& entry = record->entries[i];
    std::int32_t width = 4;  // the manager's left margin
    for (int j = 0; j < entry.count; ++j) width += entry.items[j].width;
    EXPECT_LE(width, 1065);
  }
  // The default width, beyond the offscreen screen's.
  ASSERT_TRUE(NSLumShellQtTesting::ResizeWindow(Window().GetIWindow(), 1065));
  NSLumShellUtils::GetLumShell().ProcessEvents();
  Screenshot("toolbar_rows");
}

TEST_F(ToolbarRows, AnEntryRefusesItemsBeyondItsCapacity) {
  auto entry = std::make_unique<TToolbarLayoutEntry>();
  for (std::size_t i = 0; i < NSLumControls::kToolbarItemCapacity; ++i)
    AppendToolbarLayoutItem(*entry, GetSeparatorPad());
  EXPECT_EQ(entry->count, 128);
  EXPECT_ANY_THROW(AppendToolbarLayoutItem(*entry, GetSeparatorPad()));
  EXPECT_EQ(entry->count, 128);
}

// ---- Knob drags

struct TDragCase {
  const char* what;
  int knob;  // 0 gate, 1 pitch, 2 tempo
  std::int32_t start;
  std::vector<TDragStep> steps;
  std::int32_t expected;
};

std::int32_t KnobDocumentValue(const CSniporaDocument& d, int knob) {
  return knob == 0 ? d.GetGate() : knob == 1 ? d.GetPitch() : d.GetPreviewTempo();
}

void SetKnobDocumentValue(CSniporaDocument& d, int knob, std::int32_t value) {
  if (knob == 0) AK::SetGate(d, value);
  if (knob == 1) AK::SetPitch(d, value);
  if (knob == 2) AK::SetPreviewTempo(d, value);
  AK::CloseUndoStep(d);
}

TEST_F(ToolbarRows, KnobDragsGiveTheirValuesAndOneUndoStepEach) {
  CSecondToolBar& row = Rows().GetSliceToolbar();
  CSniporaKnobView* knobs[] = {&row.GetGateKnob(), &row.GetPitchKnob(), &row.GetTempoKnob()};
  // Gate: 0..999, 5 per pixel, fine 0.5, detent 0. Pitch: -2400..2400, 25
  // per pixel, detent 0. Tempo: 1000 per pixel.
  const std::vector<TDragCase> cases = {
      {"coarse up", 0, 100, {{0, -10, false}}, 150},
      {"coarse right", 0, 100, {{10, 0, false}}, 150},
      {"down", 0, 100, {{0, 4, false}}, 80},
      {"fine up", 0, 100, {{0, -10, true}}, 105},
      {"a diagonal takes dx", 0, 100, {{4, -4, false}}, 120},
      {"fine, then coarse without a jump", 0, 100, {{0, -6, true}, {0, -8, false}, {0, -10, false}}, 110},
      {"the detent stops a crossing", 1, -500, {{0, -32, false}}, 0},
      {"after the detent the drag goes on", 1, -500, {{0, -32, false}, {0, -36, false}}, 100},
      {"an off-grid value snaps in the drag's direction", 1, 13, {{0, -1, false}}, 25},
      {"and downwards", 1, 13, {{0, 1, false}}, 0},
      {"a knob at its end does not move back at once", 0, 999, {{0, -100, false}, {0, -90, false}}, 999},
      {"tempo", 2, 130000, {{0, -2, false}}, 132000},
  };
  for (const TDragCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetKnobDocumentValue(Document(), c.knob, c.start);
    ASSERT_EQ(KnobDocumentValue(Document(), c.knob), c.start);
    ASSERT_EQ(knobs[c.knob]->GetValue(), c.start);
    DragKnob(*knobs[c.knob], c.steps);
    EXPECT_FALSE(knobs[c.knob]->IsDragging());
    EXPECT_EQ(KnobDocumentValue(Document(), c.knob), c.expected);
    EXPECT_EQ(knobs[c.knob]->GetValue(), c.expected);
    if (c.expected != c.start) {
      Document().Undo();
      EXPECT_EQ(KnobDocumentValue(Document(), c.knob), c.start);
    }
  }
}

TEST_F(ToolbarRows, AResetClickRestoresTheDefaultAsAStepOfItsOwn) {
  CSniporaKnobView& pitch = Rows().GetSliceToolbar().GetPitchKnob();
  SetKnobDocumentValue(Document(), 1, 700);
  ResetClickKnob(pitch);
  EXPECT_EQ(Document().GetPitch(), 0);
  EXPECT_FALSE(pitch.IsDragging());
  // The next drag is another step: one Undo leaves the reset in place.
  DragKnob(pitch, {{0, -10, false}});
  EXPECT_EQ(Document().GetPitch(), 250);
  Document().Undo();
  EXPECT_EQ(Document().GetPitch(), 0);
  Document().Undo();
  EXPECT_EQ(Document().GetPitch(), 700);

  // The tempo knob's default is the loop's own tempo.
  CSniporaKnobView& tempo = Rows().GetSliceToolbar().GetTempoKnob();
  SetKnobDocumentValue(Document(), 2, 200000);
  ResetClickKnob(tempo);
  EXPECT_EQ(Document().GetPreviewTempo(), std::clamp(Document().GetOriginalTempo(), 20000, 450000));
}

TEST_F(ToolbarRows, SubPixelSteps) {
  // The compressor threshold: 0.7 per pixel, so one pixel is no step and a
  // second one makes the first.
  CTransientToolbar& compressor = Rows().GetCompressorToolbar();
  if (!Document().IsCompressorOn()) AK::SetCompressorOn(Document());
  AK::SetCompressorThreshold(Document(), 50);
  AK::CloseUndoStep(Document());
  CSniporaKnobView& threshold = compressor.GetKnob(CTransientToolbar::kThreshold);
  const std::int32_t start = 50;
  DragKnob(threshold, {{1, 0, false}});
  EXPECT_EQ(Document().GetCompressorThreshold(), start);
  DragKnob(threshold, {{1, 0, false}, {2, 0, false}, {3, 0, false}});
  EXPECT_EQ(Document().GetCompressorThreshold(), start + 1);
}

TEST_F(ToolbarRows, KnobArithmetic) {
  CSniporaKnobView& gate = Rows().GetSliceToolbar().GetGateKnob();
  EXPECT_EQ(gate.GetFilmstripFrame(0, 64), 0);
  EXPECT_EQ(gate.GetFilmstripFrame(999, 64), 63);
  NSLumShellGlue::CABCView& root = Window().GetRootView();
  auto logKnob = [&](std::int32_t low, std::int32_t high) {
    return NSLumShellGlue::MakeSharedView(
        new CSniporaLogKnobView(root, NSCorvane::TRect(), nullptr, low, high, 1, 1, false, 0, u"", "knob"));
  };
  const auto a = logKnob(15, 12000), b = logKnob(-10, 10), c = logKnob(0, 7943);
  EXPECT_EQ(a->GetLogOffset(), 0);
  EXPECT_EQ(b->GetLogOffset(), 20);
  EXPECT_EQ(c->GetLogOffset(), 10);
  EXPECT_EQ(a->GetFilmstripFrame(15, 64), 0);
  EXPECT_EQ(a->GetFilmstripFrame(12000, 64), 63);
  // Values outside the range (a document may hold them) stay on the strip.
  a->SetValue(-5);
  EXPECT_EQ(a->ComputeDraggedValue(1, 1), a->ComputeDraggedValue(1, 1));
  EXPECT_GE(a->ComputeDraggedValue(1, 1), 15);
  gate.SetValue(5000);
  EXPECT_EQ(gate.ComputeDraggedValue(-5, 5), 995);
  // The grid counts from the minimum.
  EXPECT_EQ(QuantizeKnobSteps(513, 50, 50), 500);
  EXPECT_EQ(QuantizeKnobSteps(513, -50, 50), 550);
  EXPECT_EQ(QuantizeKnobSteps(513, 1, 0.7f), 513);
}

// ---- The slice row

TEST_F(ToolbarRows, TheSliceRowShowsTheDocumentAfterEveryChangeAndUndo) {
  CSecondToolBar& row = Rows().GetSliceToolbar();
  struct TCase {
    void (*set)(CSniporaDocument&);
    NSLumControls::IStaticTextView& (CSecondToolBar::*text)() const;
    std::u16string shown;
  };
  const TCase cases[] = {
      {[](CSniporaDocument& d) { AK::SetGate(d, 5); }, &CSecondToolBar::GetGateText, u"0.5"},
      {[](CSniporaDocument& d) { AK::SetGate(d, 999); }, &CSecondToolBar::GetGateText, u"99.9"},
      {[](CSniporaDocument& d) { AK::SetGate(d, 0); }, &CSecondToolBar::GetGateText, u"Off"},
      {[](CSniporaDocument& d) { AK::SetPitch(d, -2400); }, &CSecondToolBar::GetPitchText, u"-24.00"},
      {[](CSniporaDocument& d) { AK::SetPitch(d, 150); }, &CSecondToolBar::GetPitchText, u"1.50"},
      {[](CSniporaDocument& d) { AK::SetProcessingGain(d, 1000); }, &CSecondToolBar::GetGainText, u"0.0 dB"},
      {[](CSniporaDocument& d) { AK::SetProcessingGain(d, 0); }, &CSecondToolBar::GetGainText, u"-\u221E dB"},
      {[](CSniporaDocument& d) { AK::SetSensitivity(d, 42); }, &CSecondToolBar::GetSensitivityText, u"42"},
  };
  for (const TCase& c : cases) {
    const std::u16string before = Shown((row.*c.text)());
    c.set(Document());
    AK::CloseUndoStep(Document());
    EXPECT_EQ(Shown((row.*c.text)()), c.shown);
    if (before != c.shown) {
      Document().Undo();
      EXPECT_EQ(Shown((row.*c.text)()), before);
      Document().Redo();
    }
  }
  EXPECT_EQ(row.GetGateKnob().GetValue(), Document().GetGate());
  // Value texts keep the width of their widest value, whatever they show.
  auto width = [](NSLumControls::IStaticTextView& text) {
    const NSLumControls::TFrame f = NSLumControlsUtils::GetStaticTextViewState(text).frame;
    return f.right - f.left;
  };
  const std::int32_t gateWidth = width(row.GetGateText());
  AK::SetGate(Document(), 999);
  AK::CloseUndoStep(Document());
  Rows().UpdateLayout();
  EXPECT_EQ(width(row.GetGateText()), gateWidth);
  auto narrow = NSLumControlsUtils::CreateFittedStaticTextView(
      Window().GetRootView(), NSCorvane::TPoint(0, 0), u"Off", 7, 335, 3, u"", 87, "narrow");
  EXPECT_GT(gateWidth, width(*narrow));
  EXPECT_EQ(row.GetPitchKnob().GetValue(), 150);

  // Without a loop length the loop controls rest; the fader does not.
  AK::SetLoopLength(Document(), 0, 0);
  AK::CloseUndoStep(Document());
  EXPECT_EQ(Shown(row.GetSliceCountText()), u"Slices: 0");
  EXPECT_EQ(Shown(row.GetOriginalTempoText()), u"no length");
  EXPECT_FALSE(IsEnabled(row.GetGateText()));
  EXPECT_EQ(NSLumControlsUtils::GetSliderViewState(row.GetSensitivityFader()).enabled, 1);
  EXPECT_EQ(NSLumControlsUtils::GetTextFieldViewState(row.GetTempoField()).enabled, 0);
}

TEST_F(ToolbarRows, TheTempoFieldTakesNumbersInRangeAndRefusesTheRest) {
  const std::string field = "CSecondToolBar::fPreviewTempoTextEdit";
  struct TCase {
    std::u16string typed;
    std::int32_t tempo;  // 0: unchanged
  };
  const TCase cases[] = {
      {u"95", 95000}, {u"10", 20000}, {u"600", 450000}, {u"abc", 0},        {u"", 0},
      {u"NaN", 0},    {u"inf", 0},    {u"-inf", 0},     {u"140.5", 140500},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    AK::SetPreviewTempo(Document(), 130000);
    AK::CloseUndoStep(Document());
    ASSERT_TRUE(NSLumControlsTesting::PressKey(field, u'a', true));  // select all
    ASSERT_TRUE(NSLumControlsTesting::TypeText(field, c.typed.empty() ? u"\b" : c.typed));
    ASSERT_TRUE(NSLumControlsTesting::PressKey(field, NSLumShell::kKeyReturn));
    const std::int32_t expected = c.tempo == 0 ? 130000 : c.tempo;
    EXPECT_EQ(Document().GetPreviewTempo(), expected);
    EXPECT_EQ(NSLumControlsTesting::GetShownText(field), FormatTempo(expected));
  }
  // The current tempo typed again makes no step.
  AK::SetPreviewTempo(Document(), 130000);
  AK::CloseUndoStep(Document());
  AK::SetPitch(Document(), 300);
  AK::CloseUndoStep(Document());
  ASSERT_TRUE(NSLumControlsTesting::PressKey(field, u'a', true));
  ASSERT_TRUE(NSLumControlsTesting::TypeText(field, u"130"));
  ASSERT_TRUE(NSLumControlsTesting::PressKey(field, NSLumShell::kKeyReturn));
  Document().Undo();
  EXPECT_EQ(Document().GetPitch(), 0);
  EXPECT_EQ(Document().GetPreviewTempo(), 130000);
  // The document refuses an out-of-range tempo from any caller.
  AK::SetPreviewTempo(Document(), -5);
  EXPECT_EQ(Document().GetPreviewTempo(), 20000);
}

TEST_F(ToolbarRows, DraggingTheSensitivityFaderIsOneStep) {
  const std::int32_t before = Document().GetSensitivity();
  const std::string fader = "CSecondToolbar::fSensitivityFader";
  ASSERT_TRUE(NSLumControlsTesting::DragThumb(fader, 0.2, [] {}));
  ASSERT_TRUE(NSLumControlsTesting::DragThumb(fader, 0.9, [] {}));
  const std::int32_t after = Document().GetSensitivity();
  EXPECT_NE(after, before);
  EXPECT_EQ(NSLumControlsTesting::GetShownPosition(fader), after);
  Document().Undo();
  EXPECT_EQ(Document().GetSensitivity(), before);
}

// ---- The effect rows

TEST_F(ToolbarRows, EffectControlsNeedPreviewAndTheirKnobsTheEffect) {
  CEqualizerToolBar& eq = Rows().GetEqualizerToolbar();
  auto buttonEnabled = [](CABCEffectToolbar& row) {
    return NSLumControlsUtils::GetButtonGroupViewState(row.GetOnOffButton())->enabled != 0;
  };
  auto buttonOn = [](CABCEffectToolbar& row) {
    return NSLumControlsUtils::GetButtonGroupViewState(row.GetOnOffButton())->entries[0].on != 0;
  };
  if (Document().IsEqOn()) AK::SetEqOn(Document());
  AK::CloseUndoStep(Document());
  EXPECT_TRUE(buttonEnabled(eq));
  EXPECT_FALSE(IsEnabled(eq.GetHeading(0)));
  ASSERT_TRUE(NSLumControlsTesting::ClickWidget("CEqualizerToolBar::fOnOffButton"));
  EXPECT_TRUE(Document().IsEqOn());
  EXPECT_TRUE(buttonOn(eq));
  EXPECT_TRUE(IsEnabled(eq.GetHeading(0)));
  Document().Undo();
  EXPECT_FALSE(Document().IsEqOn());
  EXPECT_FALSE(buttonOn(eq));

  AK::TogglePreview(Document());
  AK::CloseUndoStep(Document());
  for (CABCEffectToolbar* row : std::initializer_list<CABCEffectToolbar*>{
           &Rows().GetEnvelopeToolbar(), &Rows().GetCompressorToolbar(), &eq}) {
    EXPECT_FALSE(buttonEnabled(*row));
    EXPECT_EQ(NSLumControlsUtils::GetMenuButtonViewState(row->GetPresetMenuButton()).enabled, 0);
    EXPECT_FALSE(IsEnabled(row->GetValueText(0)));
  }
  Screenshot("toolbar_rows_without_preview");
}

TEST_F(ToolbarRows, EachEffectSwitchShowsTheSkinPictureTintedByItsState) {
  struct TRow {
    const char* name;
    std::function<bool(CSniporaDocument&)> isOn;
  } rows[] = {
      {"CEqualizerToolBar", [](CSniporaDocument& d) { return d.IsEqOn(); }},
      {"CEnvelopeToolbar", [](CSniporaDocument& d) { return d.IsEnvelopeOn(); }},
      {"CTransientToolbar", [](CSniporaDocument& d) { return d.IsCompressorOn(); }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string button = std::string(row.name) + "::fOnOffButton";
    auto shown = [&] {
      std::u16string title = u"?";
      NSLumRaster::TColor ink{};
      EXPECT_TRUE(NSLumControlsTesting::GetShownButton(button, 0, &title, &ink));
      EXPECT_EQ(title, u"");  // the picture alone, no word
      EXPECT_NE(ink.alpha, 0) << "no picture";
      return ink;
    };
    if (row.isOn(Document())) {
      ASSERT_TRUE(NSLumControlsTesting::ClickWidget(button));
    }
    ASSERT_FALSE(row.isOn(Document()));
    const NSLumRaster::TColor off = shown();
    ASSERT_TRUE(NSLumControlsTesting::ClickWidget(button));
    ASSERT_TRUE(row.isOn(Document()));
    const NSLumRaster::TColor on = shown();
    EXPECT_NE(on, off);  // an effect that is on shows its switch tinted
    ScreenshotWidget(std::string(row.name) + "::fToolbarView", std::string("effect_row_") + row.name);

    AK::TogglePreview(Document());
    AK::CloseUndoStep(Document());
    ASSERT_EQ(NSLumControlsTesting::GetShownEnabled(button), 0);
    const NSLumRaster::TColor disabled = shown();
    EXPECT_LT(disabled.alpha, off.alpha);  // dimmed
    ScreenshotWidget(std::string(row.name) + "::fToolbarView",
                     std::string("effect_row_disabled_") + row.name);
    AK::TogglePreview(Document());
    AK::CloseUndoStep(Document());
  }
}

TEST_F(ToolbarRows, EachEffectSwitchKnobAndPresetChangesItsParameters) {
  struct TCase {
    const char* what;
    std::function<void(ToolbarRows&)> act;
    std::function<std::int32_t(const CSniporaDocument&)> value;
    std::int32_t expected;
  };
  const std::vector<TCase> cases = {
      {"eq switch",
       [](ToolbarRows&) {
         EXPECT_TRUE(NSLumControlsTesting::ClickWidget("CEqualizerToolBar::fOnOffButton"));
       },
       [](const CSniporaDocument& d) { return d.IsEqOn() ? 1 : 0; }, 1},
      {"eq low gain knob: 200 mdB per pixel",
       [](ToolbarRows& t) {
         DragKnob(t.Rows().GetEqualizerToolbar().GetKnob(CEqualizerToolBar::kLowGain), {{0, -10, false}});
       },
       [](const CSniporaDocument& d) { return d.GetEqLowGain(); }, 2000},
      {"eq high Q knob, fine",
       [](ToolbarRows& t) {
         DragKnob(t.Rows().GetEqualizerToolbar().GetKnob(CEqualizerToolBar::kHighQ), {{0, -10, true}});
       },
       [](const CSniporaDocument& d) { return d.GetEqHighQ(); }, 1076},
      {"eq preset 1 keeps gain and Q apart (gain)",
       [](ToolbarRows&) {
         EXPECT_TRUE(NSLumControlsTesting::ClickWidget("CEqualizerToolBar::fPresetMenuButton", 1));
       },
       [](const CSniporaDocument& d) { return d.GetEqLowGain(); }, 6000},
      {"envelope switch",
       [](ToolbarRows&) { EXPECT_TRUE(NSLumControlsTesting::ClickWidget("CEnvelopeToolbar::fOnOffButton")); },
       [](const CSniporaDocument& d) { return d.IsEnvelopeOn() ? 1 : 0; }, 1},
      {"envelope stretch knob",
       [](ToolbarRows& t) {
         DragKnob(t.Rows().GetEnvelopeToolbar().GetKnob(CEnvelopeToolbar::kStretch), {{0, -10, false}});
       },
       [](const CSniporaDocument& d) { return d.GetEnvelopeStretch(); }, 46},
      {"envelope preset 3 (Short)",
       [](ToolbarRows&) {
         EXPECT_TRUE(NSLumControlsTesting::ClickWidget("CEnvelopeToolbar::fPresetMenuButton", 3));
       },
       [](const CSniporaDocument& d) { return d.GetEnvelopeDecay(); }, 300},
      {"compressor switch",
       [](ToolbarRows&) {
         EXPECT_TRUE(NSLumControlsTesting::ClickWidget("CTransientToolbar::fOnOffButton"));
       },
       [](const CSniporaDocument& d) { return d.IsCompressorOn() ? 1 : 0; }, 1},
      {"compressor release knob",
       [](ToolbarRows& t) {
         DragKnob(t.Rows().GetCompressorToolbar().GetKnob(CTransientToolbar::kRelease), {{0, -4, false}});
       },
       [](const CSniporaDocument& d) { return d.GetCompressorRelease(); }, 362},
      {"compressor preset 3 (Limiter)",
       [](ToolbarRows&) {
         EXPECT_TRUE(NSLumControlsTesting::ClickWidget("CTransientToolbar::fPresetMenuButton", 3));
       },
       [](const CSniporaDocument& d) { return d.GetCompressorThreshold(); }, 110},
  };
  // Every effect starts off: each case's switch turns its own on.
  if (Document().IsEqOn()) AK::SetEqOn(Document());
  if (Document().IsEnvelopeOn()) AK::SetEnvelopeOn(Document());
  if (Document().IsCompressorOn()) AK::SetCompressorOn(Document());
  AK::SetEqLowGain(Document(), 0);
  AK::SetEqHighQ(Document(), 1000);
  AK::SetEnvelopeStretch(Document(), 40);
  AK::SetCompressorRelease(Document(), 350);
  AK::CloseUndoStep(Document());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t before = c.value(Document());
    c.act(*this);
    const std::int32_t after = c.value(Document());
    EXPECT_EQ(after, c.expected);
    // One step: Undo restores, Redo brings it back for the next case.
    Document().Undo();
    EXPECT_EQ(c.value(Document()), before);
    Document().Redo();
    EXPECT_EQ(c.value(Document()), after);
  }
  EXPECT_EQ(Document().GetEqLowQ(), 1000);  // the preset's Q, not its gain
  EXPECT_EQ(Document().GetEqLowFrequency(), 80);

  // A menu index that names no preset changes nothing.
  const std::int32_t lowGain = Document().GetEqLowGain();
  EXPECT_EQ(Rows().GetEqualizerToolbar().ItemChosen(nullptr, 20), NSLumShell::kOK);
  EXPECT_EQ(Rows().GetEqualizerToolbar().ItemChosen(nullptr, -1), NSLumShell::kOK);
  EXPECT_EQ(Document().GetEqLowGain(), lowGain);

  // The same preset again while on records nothing.
  const std::int32_t threshold = Document().GetCompressorThreshold();
  AK::SetPitch(Document(), 100);
  AK::CloseUndoStep(Document());
  NSLumControlsTesting::ClickWidget("CTransientToolbar::fPresetMenuButton", 3);
  Document().Undo();
  EXPECT_EQ(Document().GetPitch(), 0);
  EXPECT_EQ(Document().GetCompressorThreshold(), threshold);
  Screenshot("toolbar_rows_effects_on");
}

TEST_F(ToolbarRows, EffectValueTexts) {
  CEqualizerToolBar& eq = Rows().GetEqualizerToolbar();
  CEnvelopeToolbar& envelope = Rows().GetEnvelopeToolbar();
  CTransientToolbar& compressor = Rows().GetCompressorToolbar();
  AK::SetEqLowGain(Document(), -1500);
  AK::SetEqLowQ(Document(), 707);
  AK::SetCompressorThreshold(Document(), 77);
  AK::SetCompressorRatio(Document(), 64);
  AK::SetEnvelopeStretch(Document(), 40);
  AK::SetEnvelopeDecay(Document(), 1023);
  AK::CloseUndoStep(Document());
  EXPECT_EQ(Shown(eq.GetValueText(CEqualizerToolBar::kLowGain)), u"-1.5 dB");
  EXPECT_EQ(Shown(eq.GetValueText(CEqualizerToolBar::kLowQ)), u"0.7");
  EXPECT_EQ(Shown(compressor.GetValueText(CTransientToolbar::kThreshold)), u"-10.4 dB");
  EXPECT_EQ(Shown(compressor.GetValueText(CTransientToolbar::kRatio)), u"49");
  EXPECT_EQ(Shown(envelope.GetValueText(CEnvelopeToolbar::kStretch)), u"40 %");
  EXPECT_EQ(Shown(envelope.GetValueText(CEnvelopeToolbar::kDecay)), u"Infinite");
  EXPECT_EQ(envelope.GetKnob(CEnvelopeToolbar::kDecay).GetValue(), 750);
  EXPECT_EQ(FormatCompressorThreshold(127), u"-6.1 dB");
  EXPECT_EQ(FormatCompressorThreshold(0), u"-\u221E dB");
  EXPECT_EQ(FormatCompressorRatio(127), u"99");
  EXPECT_EQ(FormatCompressorRatio(0), u"0");

  // The decay knob's top is the longest decay, both ways.
  if (!Document().IsEnvelopeOn()) AK::SetEnvelopeOn(Document());
  AK::CloseUndoStep(Document());
  CSniporaKnobView& decay = envelope.GetKnob(CEnvelopeToolbar::kDecay);
  DragKnob(decay, {{0, 1, false}});
  EXPECT_EQ(Document().GetEnvelopeDecay(), 748);
  DragKnob(decay, {{0, -1, false}});
  EXPECT_EQ(Document().GetEnvelopeDecay(), 1023);
}

}  // namespace
