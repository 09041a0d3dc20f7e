// The waveform editor's zoom and scroll commands, called where the editor has
// them; an editor without them leaves the view as it is. Goes when the
// editor's own commands are on every branch.
#pragma once

namespace NSSnipora {

template <class TGroup>
void CallZoomAll(TGroup& group) {
  if constexpr (requires { group.ZoomAll(); }) group.ZoomAll();
}
template <class TGroup>
void CallZoomToLoop(TGroup& group) {
  if constexpr (requires { group.ZoomToLoop(); }) group.ZoomToLoop();
}
template <class TGroup>
void CallScrollToPositionMarker(TGroup& group) {
  if constexpr (requires { group.ScrollToPositionMarker(); }) group.ScrollToPositionMarker();
}
template <class TGroup>
void CallZoomIn(TGroup& group) {
  if constexpr (requires { group.ZoomIn(); }) group.ZoomIn();
}
template <class TGroup>
void CallZoomOut(TGroup& group) {
  if constexpr (requires { group.ZoomOut(); }) group.ZoomOut();
}

}  // namespace NSSnipora
