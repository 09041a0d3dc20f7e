// A native list-box frame, or only a keyboard-focus ring, around one content
// view, with the content kept laid out inside it. The content keeps its own
// parent; only its frame is placed. The frame view handles no mouse events:
// make it before the content (or the content's siblings beside it), so that
// the content lies above it and gets its own clicks.
#pragma once

#include "gui/glue/ViewGlue.h"

#include <cstdint>
#include <memory>

inline constexpr std::int32_t kFocusFrameListBox = 6121;
inline constexpr std::int32_t kFocusFrameListBoxAlternate = 6122;
inline constexpr std::int32_t kFocusFrameRingOnly = 6123;

// The theme's list-box frame outset for the list-box styles, 0 for the ring
// only; std::invalid_argument for any other style.
float GetFocusFrameInset(std::int32_t style);

class CInternalFocusFramedView final : public NSLumShellGlue::CABCView {
 public:
  CInternalFocusFramedView(NSLumShellGlue::CABCView& parent, std::int32_t style);

  void SetContent(std::shared_ptr<ILayoutableView> content);
  void LayOutContent();
  bool IsFocused() const noexcept { return fFocused; }
  std::int32_t GetStyle() const noexcept { return fStyle; }
  // Between the bounds and the content: the wider of the frame and the ring.
  float GetMargin() const noexcept;
  float GetInset() const noexcept { return fInset; }

  void Draw(NSLumShell::IDrawTools* tools) override;
  void ActivationChanged(bool active) override;
  void FocusChanged(bool focused) override;

 private:
  std::shared_ptr<ILayoutableView> fContent;
  bool fFocused = false;
  std::int32_t fStyle;
  float fInset;
};

class CFocusFramedView final : public ILayoutableView {
 public:
  // std::invalid_argument for an unknown style.
  CFocusFramedView(NSLumShellGlue::CABCView& parent, std::int32_t style);
  virtual ~CFocusFramedView();
  CFocusFramedView(const CFocusFramedView&) = delete;
  CFocusFramedView& operator=(const CFocusFramedView&) = delete;

  // Replaces the content and lays it out.
  void SetContentView(std::shared_ptr<ILayoutableView> content);
  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override;

  CInternalFocusFramedView& GetInternalView() const noexcept { return *fView; }

 private:
  std::shared_ptr<CInternalFocusFramedView> fView;
};
