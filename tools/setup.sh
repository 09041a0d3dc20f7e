#!/usr/bin/env bash
# Sets up a Debian 12 machine for Snipora, configures and builds it.
#   tools/setup.sh            install what is missing, build
#   tools/setup.sh --test     ... and run every test
#   tools/setup.sh --run      ... and run the program on the demo loop
#   tools/setup.sh --sanitize --test   clang build with ASan+UBSan (build-asan/)
#   tools/setup.sh --tsan --test       clang ThreadSanitizer build of the engine
#                                      and audio-platform tests (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libicu-dev libpng-dev portaudio19-dev
  clang clang-format libclang-rt-14-dev
  sox libsox-fmt-all sndfile-programs libsndfile1-dev fluidsynth
  python3 python3-mido aubio-tools flac xvfb xauth)

want_test=0 want_run=0 sanitize=0 fuzz=0 tsan=0
for arg in "$@"; do
  case "$arg" in
    --test) want_test=1 ;;
    --run) want_run=1 ;;
    --sanitize) sanitize=1 ;;
    --fuzz) fuzz=1 ;;
    --tsan) tsan=1 ;;
    *) echo "usage: $0 [--test] [--run] [--sanitize] [--fuzz] [--tsan]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

jobs=$(nproc)
if [ $tsan -eq 1 ]; then
  build=build-tsan
  cmake -S . -B "$build" -G Ninja -DSNIPORA_STRICT=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSNIPORA_TSAN=ON -DSNIPORA_BENCH=OFF
  cmake --build "$build" -j "$jobs" --target snipora_tsan_tests
  if [ $want_test -eq 1 ]; then
    (cd "$build" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
      ctest --output-on-failure -j "$jobs" --timeout 900)
  fi
  exit 0
fi
if [ $sanitize -eq 1 ] || [ $fuzz -eq 1 ]; then
  build=build-asan
  cmake -S . -B "$build" -G Ninja -DSNIPORA_STRICT=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSNIPORA_SANITIZE=ON -DSNIPORA_FUZZ=$([ $fuzz -eq 1 ] && echo ON || echo OFF) \
    -DSNIPORA_BENCH=OFF
else
  build=build
  cmake -S . -B "$build" -G Ninja -DSNIPORA_STRICT=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$jobs"

if [ $want_test -eq 1 ]; then
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
fi
if [ $fuzz -eq 1 ]; then
  # Each fuzz target runs for a fixed time; they run side by side.
  seconds=${SNIPORA_FUZZ_SECONDS:-60}
  pids=()
  for f in "$build"/fuzz/*; do
    [ -x "$f" ] || continue
    corpus=$(mktemp -d)
    "$f" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" >"$f.log" 2>&1 &
    pids+=("$!:$f")
  done
  status=0
  for entry in "${pids[@]}"; do
    pid=${entry%%:*} name=${entry#*:}
    if wait "$pid"; then echo "fuzz $(basename "$name"): ok"; else echo "fuzz $(basename "$name"): FAILED"; tail -40 "$name.log"; status=1; fi
  done
  [ $status -eq 0 ] || exit 1
fi
if [ $want_run -eq 1 ]; then
  demo="$build/resources/demo/Demo Loop.wav"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display to show Snipora's window on. Run it under Xvfb:" >&2
    echo "  xvfb-run -a \"$build/app/snipora\" \"$demo\"" >&2
    echo "or without any display: QT_QPA_PLATFORM=offscreen \"$build/app/snipora\" \"$demo\"" >&2
    exit 1
  fi
  exec "$build/app/snipora" "$demo"
fi
