// The program's side of shell views. This slice adopts the views the shell
// makes itself (a window's root view) and finds the program view of any
// registered shell view.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "platform/lumshell/LumShell.h"

#include <memory>

namespace NSLumShellGlue {

class CABCView : public std::enable_shared_from_this<CABCView> {
 public:
  // Adopts a shell view that the shell made; never destroys it.
  explicit CABCView(NSLumShell::IView* adopted);
  virtual ~CABCView();
  CABCView(const CABCView&) = delete;
  CABCView& operator=(const CABCView&) = delete;

  NSLumShell::IView* GetIView() const noexcept { return fIView; }
  NSCorvane::TRect GetBounds() const;
  void SetBounds(const NSCorvane::TRect& bounds);

 private:
  NSLumShell::IView* fIView;
};

struct CABCView_Releaser {
  void operator()(CABCView* view) const noexcept { delete view; }
};

using TViewRef = std::shared_ptr<CABCView>;

TViewRef AdoptIView(NSLumShell::IView* view);
CABCView* LookupView(NSLumShell::IView* view);
// std::range_error "Unknown IView instance" for a view nobody registered.
CABCView& LookupViewOrThrow(NSLumShell::IView* view);

}  // namespace NSLumShellGlue
