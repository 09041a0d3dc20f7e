// The four toolbar rows under a document window's toolbar (slice controls,
// envelope, compressor, equalizer). Until the rows have their controls each
// is an empty band of the row height, so the window lays out as it will.
#pragma once

#include <memory>
#include <vector>

#include "document/SniporaDocument.h"
#include "foundation/corvane/Geometry.h"
#include "gui/glue/ViewGlue.h"

namespace NSSnipora {

// The height of one row: the widget library's toolbar metric plus 8.
float GetToolbarHeight();

class CToolbar {
 public:
  static constexpr int kRowCount = 4;

  CToolbar(NSLumShellGlue::CABCView& root, CSniporaDocument& document);
  ~CToolbar();
  CToolbar(const CToolbar&) = delete;
  CToolbar& operator=(const CToolbar&) = delete;

  // The rows start at the top-left corner, as wide as the position (at least 740).
  void SetPosition(const NSCorvane::TRect& position);
  // The height of all rows.
  float GetHeight() const;

 private:
  NSLumShellGlue::CABCView& fRoot;
  CSniporaDocument& fDocument;
  std::vector<NSLumShellGlue::TViewRef> fRows;
};

}  // namespace NSSnipora
