// The waveform editor of a document window. Until the editor's detail view,
// rulers and navigator exist, the group shows the loop's waveform, one band
// per channel, with its loop range and slice markers, and takes the focus.
#pragma once

#include "document/SniporaDocument.h"
#include "foundation/corvane/Geometry.h"
#include "gui/glue/ViewGlue.h"

namespace NSSnipora {

class CWaveformDisplayGroupView final : public NSLumShellGlue::CABCView,
                                        public ILayoutableView,
                                        private IDocumentListener {
 public:
  CWaveformDisplayGroupView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                            CSniporaDocument& document, const char* name);
  ~CWaveformDisplayGroupView() override;

  void Draw(NSLumShell::IDrawTools* tools) override;
  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override { return GetBounds(); }

  CSniporaDocument& GetDocument() const noexcept { return fDocument; }

 private:
  // What the waveform shows changed: it is drawn again.
  void OnParametersChanged() override {}
  void OnSlicesChanged() override { Invalidate(); }
  void OnWaveSampleChanged() override { Invalidate(); }
  void OnViewAttributesChanged() override {}
  void OnUndoHistoryChanged() override {}
  void OnNameOrModifiedChanged() override {}
  void OnPlaybackStateChanged() override {}

  CSniporaDocument& fDocument;
};

}  // namespace NSSnipora
