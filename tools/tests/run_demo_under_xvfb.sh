#!/bin/bash
# `bash tools/setup.sh --run` from the clone's root, as the README gives it,
# on a built tree under Xvfb: the demo loop's path stays relative, its window
# appears (its title is the loop's name), a screenshot of the screen is
# written, and Ctrl+Q typed into the window ends the program cleanly.
# Usage: run_demo_under_xvfb.sh SOURCE_DIR BUILD_DIR SCREENSHOT.png
set -u
source_dir=$1 build_dir=$2 screenshot=$3
work=$(mktemp -d)
cleanup() {
  [ -n "${program:-}" ] && kill -KILL "$program" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill -TERM "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# An Xvfb on a display no other server holds. Not -displayfd: two servers
# started at once that way can both take display 0, and the one that loses
# removes the winner's socket. A server that ends found its display taken.
display=
for _ in $(seq 20); do
  n=$((200 + RANDOM % 1800))
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    kill -0 "$xvfb" 2>/dev/null || break
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then display=":$n"; break; fi
    sleep 0.1
  done
  [ -n "$display" ] && break
  kill -TERM "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
done
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

# A fresh user: no preferences, the silent audio driver. The built tree is
# named relative to the clone's root, as `build` is there.
prebuilt=$(realpath --relative-to="$source_dir" "$build_dir")
(cd "$source_dir" && exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" \
  XDG_CONFIG_HOME="$work/config" SNIPORA_AUDIO_HARDWARE=0 SNIPORA_PREBUILT="$prebuilt" \
  bash tools/setup.sh --run) >"$work/run.log" 2>&1 &
program=$!

found=0
for _ in $(seq 100); do
  if xwininfo -display "$display" -root -tree 2>/dev/null | grep -q '"Demo Loop'; then found=1; break; fi
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if [ $found -ne 1 ]; then
  echo "no window titled with the demo loop's name"
  xwininfo -display "$display" -root -tree 2>&1 | head -40
  cat "$work/run.log"
  exit 1
fi
sleep 1  # the window paints
xwd -root -silent -display "$display" >"$work/screen.xwd" && python3 "$source_dir/tools/tests/xwd_to_png.py" "$work/screen.xwd" "$screenshot" || { echo "no screenshot"; exit 1; }
echo "window shown; screenshot in $screenshot"

export DISPLAY="$display"
# The reminder that the loop has no length yet, when it shows, is answered
# with Return first: it is modal.
reminder=$(xdotool search --name '^No loop length$' 2>/dev/null | head -1)
if [ -n "$reminder" ]; then
  xdotool windowfocus --sync "$reminder" 2>/dev/null || xdotool windowfocus "$reminder"
  xdotool key --window "$reminder" --clearmodifiers Return
  for _ in $(seq 30); do xdotool search --name '^No loop length$' >/dev/null 2>&1 || break; sleep 0.1; done
fi

# Ctrl+Q, typed as a person would, into the loop's window.
window=$(xdotool search --name '^Demo Loop' 2>/dev/null | head -1)
[ -n "$window" ] || { echo "xdotool finds no window of the demo loop"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --window "$window" --clearmodifiers ctrl+q
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then echo "the program did not end on Ctrl+Q"; cat "$work/run.log"; exit 1; fi
wait "$program"
status=$?
program=
[ $status -eq 0 ] || { echo "the program ended with $status"; cat "$work/run.log"; exit 1; }
echo "ended on Ctrl+Q"
