// The first toolbar row: sensitivity fader, gate, pitch, gain and preview
// tempo knobs with their value texts, the slice count, the tempo field and
// the loop's original tempo. Every control change is a document edit; every
// control is rewritten from the document when it reports a change.
#pragma once

#include "document/SniporaDocument.h"
#include "gui/glue/WidgetGlue.h"
#include "mainwindow/toolbars/KnobView.h"
#include "mainwindow/toolbars/Toolbar.h"
#include "mainwindow/toolbars/ToolbarParts.h"

namespace NSSnipora {

// Acts as its own handler: the widgets are created with a pointer to this object, and the document
// keeps one as well. The two Notify overloads differ only in the view type, which tells the
// fader's events from the tempo field's.
class CSecondToolBar : public IDocumentListener,
                       public NSLumControls::ISliderViewHandler,
                       public ISniporaKnobViewHandler,
                       public NSLumControls::ITextFieldViewHandler {
 public:
  // Throws if a view cannot be created or the registration fails; the object is then not left on
  // the document's listener list.
  CSecondToolBar(NSLumShellGlue::CABCView& parent, CSniporaDocument& document);
  virtual ~CSecondToolBar();
  // A copy would share the views while their callbacks still went to the first object, so copying
  // is ruled out.
  CSecondToolBar(const CSecondToolBar&) = delete;
  CSecondToolBar& operator=(const CSecondToolBar&) = delete;

  // Can be called at any time after construction; it reads the document and makes no edit.
  void UpdateControls();
  // The entry receives pointers to views this toolbar owns, so it can be used only as long as the
  // toolbar lives.
  void FillToolbarLayout(TToolbarLayoutEntry& entry);

  // IDocumentListener
  void OnParametersChanged() override { UpdateControls(); }
  // The slice count is among the values shown, so a slice change needs the same refresh.
  void OnSlicesChanged() override { UpdateControls(); }
  // The empty handlers mean that a sample, undo, name or playback notification alone does not
  // refresh the row.
  void OnWaveSampleChanged() override {}
  void OnViewAttributesChanged() override { UpdateControls(); }
  void OnUndoHistoryChanged() override {}
  void OnNameOrModifiedChanged() override {}
  void OnPlaybackStateChanged() override {}

  // ISliderViewHandler
  NSLumShell::TResult Notify(NSLumControls::ISliderView* view, std::int32_t what) override;
  // Answers with click tracking; a null outTrack is skipped.
  NSLumShell::TResult QueryTrack(NSLumControls::ISliderView* view, std::int32_t* outTrack) override;
  NSLumShell::TResult TrackingStarted(NSLumControls::ISliderView* view) override;
  NSLumShell::TResult TrackingEnded(NSLumControls::ISliderView* view) override;
  // The part decides where the new position comes from; value is read only for the thumb.
  NSLumShell::TResult SliderAction(NSLumControls::ISliderView* view, std::int32_t part,
                                   std::int32_t value) override;

  // ISniporaKnobViewHandler
  void KnobPressed(CSniporaKnobView* knob) override;
  // Called during a drag and also for a reset click, which has no KnobReleased after it.
  void KnobValueChanged(CSniporaKnobView* knob, std::int32_t value) override;
  void KnobReleased(CSniporaKnobView* knob) override;

  // ITextFieldViewHandler
  NSLumShell::TResult Notify(NSLumControls::ITextFieldView* view, std::int32_t what) override;
  // Here, as in the other field callbacks that have it, outHandled may be null and is tested
  // before it is written.
  NSLumShell::TResult ReturnPressed(NSLumControls::ITextFieldView* view, std::int32_t* outHandled) override;
  NSLumShell::TResult KeyFilter(NSLumControls::ITextFieldView* view, const NSLumShell::TKeyEvent& key,
                                std::int32_t* outHandled) override;
  NSLumShell::TResult FilterText(NSLumControls::ITextFieldView* view, char16_t* text,
                                 std::int32_t* selectionStart, std::int32_t* selectionEnd) override;
  NSLumShell::TResult TextChanged(NSLumControls::ITextFieldView* view) override;
  // Applies the typed tempo when the user leaves the field without pressing Return.
  NSLumShell::TResult EditingEnded(NSLumControls::ITextFieldView* view) override;
  NSLumShell::TResult UpdateEditCommands(NSLumControls::ITextFieldView* view,
                                         NSLumShell::IMenuBar* menuStatus) override;
  NSLumShell::TResult EditCommand(NSLumControls::ITextFieldView* view, const NSLumShell::TCommandEvent& event,
                                  std::int32_t* outHandled) override;

  // For tests and the window.
  CSniporaKnobView& GetGateKnob() const { return *fGateSensitivityKnob; }
  // These accessors dereference members that the constructor set and nothing replaces later, so
  // the references last as long as the toolbar.
  CSniporaKnobView& GetPitchKnob() const { return *fPitchKnob; }
  CSniporaKnobView& GetGainKnob() const { return *fProcessingGainKnob; }
  CSniporaKnobView& GetTempoKnob() const { return *fPreviewTempoKnob; }
  NSLumControls::ISliderView& GetSensitivityFader() const { return *fSensitivityFader; }
  NSLumControls::ITextFieldView& GetTempoField() const { return *fPreviewTempoTextEdit; }
  NSLumControls::IStaticTextView& GetGateText() const { return *fGateSensitivityShownText; }
  NSLumControls::IStaticTextView& GetPitchText() const { return *fPitchShownText; }
  NSLumControls::IStaticTextView& GetGainText() const { return *fProcessingGainShownText; }
  NSLumControls::IStaticTextView& GetSensitivityText() const { return *fSensitivityShownText; }
  // The whole text, with its "Slices: " prefix, is in this one view.
  NSLumControls::IStaticTextView& GetSliceCountText() const { return *fNumSlicesText; }
  NSLumControls::IStaticTextView& GetOriginalTempoText() const { return *fOriginalTempoText; }

 private:
  // Turns the field's text into at most one document edit, then rewrites the field from the
  // document.
  void ApplyTempoText();

  // Indexes fShown, one entry for each cached text. A new entry belongs before kShownCount, which
  // gives the array its size. The tempo field is absent because UpdateControls compares its text
  // directly.
  enum EShown {
    kSensitivityShown,
    kGateShown,
    kSlicesShown,
    kPitchShown,
    kGainShown,
    kOriginalTempoShown,
    kShownCount
  };

  // Not owned; used from construction until the destructor has removed the listener.
  CSniporaDocument& fDocument;
  NSLumControlsUtils::TToolbarViewRef fToolbarView;
  // The strip's own view, parent of the controls below. Members are destroyed in reverse order, so
  // the references to the children go before this one and fToolbarView.
  NSLumShellGlue::TViewRef fToolbarParent;
  NSLumControlsUtils::TStaticTextViewRef fSensitivityText;
  NSLumControlsUtils::TSliderViewRef fSensitivityFader;
  NSLumControlsUtils::TStaticTextViewRef fSensitivityShownText;
  NSLumControlsUtils::TStaticTextViewRef fNumSlicesText;
  NSLumControlsUtils::TSeparatorLineViewRef fSensitivityToGateSeparator;
  NSLumControlsUtils::TStaticTextViewRef fGateSensitivityText;
  // KnobValueChanged compares the knob pointer it receives with this one, so a replaced knob has
  // to be stored here to go on working.
  std::shared_ptr<CSniporaKnobView> fGateSensitivityKnob;
  NSLumControlsUtils::TStaticTextViewRef fGateSensitivityShownText;
  NSLumControlsUtils::TSeparatorLineViewRef fGateToPitchSeparator;
  NSLumControlsUtils::TStaticTextViewRef fPitchText;
  std::shared_ptr<CSniporaKnobView> fPitchKnob;
  NSLumControlsUtils::TStaticTextViewRef fPitchShownText;
  NSLumControlsUtils::TSeparatorLineViewRef fPitchToGainSeparator;
  NSLumControlsUtils::TStaticTextViewRef fProcessingGainText;
  std::shared_ptr<CSniporaKnobView> fProcessingGainKnob;
  NSLumControlsUtils::TStaticTextViewRef fProcessingGainShownText;
  NSLumControlsUtils::TSeparatorLineViewRef fGainToTempoSeparator;
  NSLumControlsUtils::TStaticTextViewRef fPreviewTempoText;
  // Holds thousandths of a BPM, the same unit the tempo field is parsed into.
  std::shared_ptr<CSniporaKnobView> fPreviewTempoKnob;
  NSLumControlsUtils::TTextFieldViewRef fPreviewTempoTextEdit;
  NSLumControlsUtils::TStaticTextViewRef fBPMText;
  NSLumControlsUtils::TStaticTextViewRef fOriginalTempoTitle;
  NSLumControlsUtils::TStaticTextViewRef fOriginalTempoText;
  // Remembers the key and enabled flag last shown. A text changed without going through Show
  // leaves this memory out of date, and the next Show with the same key would skip the write.
  NSToolbarParts::CShownText fShown[kShownCount];
};

// The tempo the field's text asks for, clamped to 20000..450000 milli-BPM;
// false for a text that is empty, does not parse or is not finite.
bool ParseTempoFieldText(const TUTF16String& text, std::int32_t& outTempo);

}  // namespace NSSnipora
