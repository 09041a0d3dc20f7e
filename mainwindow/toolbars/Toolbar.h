// The four toolbar rows under a document window's toolbar (slice controls,
// envelope, compressor, equalizer). The widget library's toolbar manager
// places the rows and their items from the layout record each toolbar fills.
#pragma once

#include <cstdint>
#include <memory>

#include "document/SniporaDocument.h"
#include "document/preferences/Preferences.h"
#include "foundation/corvane/Geometry.h"
#include "gui/glue/ViewGlue.h"
#include "platform/lumcontrols/LumControls.h"

namespace NSSnipora {

using TToolbarManagerRecord = NSLumControls::TToolbarManagerRecord;
using TToolbarLayoutEntry = NSLumControls::TToolbarLayoutEntry;
using TToolbarLayoutItem = NSLumControls::TToolbarLayoutItem;

class CSecondToolBar;
class CEnvelopeToolbar;
class CTransientToolbar;
class CEqualizerToolBar;

// The height of one row: the widget library's toolbar metric plus 8.
float GetToolbarHeight();

// The item's width and height from its layout information; flag 1.
TToolbarLayoutItem MakeToolbarLayoutItem(NSLumControls::ILayoutable& layoutable);
// Appends the item to the entry; an entry already holding its 128 items
// refuses with the widget library's invalid-argument error.
void AppendToolbarLayoutItem(TToolbarLayoutEntry& entry, NSLumControls::ILayoutable& layoutable);
// Sets the row's widget, its height and the flag 1.
void FinishToolbarLayoutEntry(TToolbarLayoutEntry& entry, NSLumControls::IToolbarView& toolbar);

// Shared spacers of the rows.
NSLumControls::ILayoutable& GetKnobTextPad();
NSLumControls::ILayoutable& GetControlGroupPad();
NSLumControls::ILayoutable& GetSeparatorPad();

class CToolbar : public IDocumentListener, public IPreferencesListener {
 public:
  CToolbar(NSLumShellGlue::CABCView& root, CSniporaDocument& document);
  virtual ~CToolbar();
  CToolbar(const CToolbar&) = delete;
  CToolbar& operator=(const CToolbar&) = delete;

  void OnParametersChanged() override {}
  void OnSlicesChanged() override {}
  void OnWaveSampleChanged() override {}
  void OnViewAttributesChanged() override { UpdateLayout(); }
  void OnUndoHistoryChanged() override {}
  void OnNameOrModifiedChanged() override {}
  void OnPlaybackStateChanged() override {}
  void DisplayPreferencesChanged() override {}
  void PreferencesChanged() override { UpdateLayout(); }

  // Rewrites the manager's record from the four toolbars.
  void UpdateLayout();
  // The rows start at the rectangle's top-left corner.
  void SetPosition(const NSCorvane::TRect& position);
  // The height of all rows.
  float GetHeight() const;
  // The record the manager holds now.
  std::unique_ptr<TToolbarManagerRecord> ReadLayoutRecord() const;

  CSecondToolBar& GetSliceToolbar() const { return *fSliceToolbar; }
  CEnvelopeToolbar& GetEnvelopeToolbar() const { return *fEnvelopeToolbar; }
  CTransientToolbar& GetCompressorToolbar() const { return *fCompressorToolbar; }
  CEqualizerToolBar& GetEqualizerToolbar() const { return *fEqualizerToolbar; }

 private:
  void Unregister() noexcept;

  CSniporaDocument& fDocument;
  std::shared_ptr<NSLumControls::IToolbarManager> fManager;
  NSLumShellGlue::TViewRef fManagerView;
  std::shared_ptr<CSecondToolBar> fSliceToolbar;
  std::shared_ptr<CEnvelopeToolbar> fEnvelopeToolbar;
  std::shared_ptr<CTransientToolbar> fCompressorToolbar;
  std::shared_ptr<CEqualizerToolBar> fEqualizerToolbar;
};

}  // namespace NSSnipora
