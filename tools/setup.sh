#!/usr/bin/env bash
# Sets up a Debian 12 machine for Snipora, configures and builds it.
#   tools/setup.sh            install what is missing, build
#   tools/setup.sh --test     ... and run every test
#   tools/setup.sh --run      ... and run the program on the demo loop
#   tools/setup.sh --sanitize --test   clang build with ASan+UBSan (build-asan/)
#   tools/setup.sh --tsan --test       clang ThreadSanitizer build of the engine
#                                      and audio-platform tests (build-tsan/)
#   tools/setup.sh --fuzz              optimised clang ASan+UBSan build of the fuzz
#                                      targets (build-fuzz/), each run for 60 s on
#                                      a fresh corpus, as CI does
# A fuzz campaign keeps each target's corpus between runs, in fuzz-corpus/<target>/
# (or $SNIPORA_FUZZ_CORPUS/<target>/), and its findings in fuzz-corpus/findings/:
#   --fuzz-seconds N   run each target for N seconds on its kept corpus
#   --fuzz-runs N      stop each target after N runs
#   --fuzz-jobs N      run N targets side by side (default: every core)
#   --fuzz-fork N      give each target N worker processes (libFuzzer -fork)
#   --fuzz-target T    run only target T (may be given more than once)
# e.g. tools/setup.sh --fuzz --fuzz-seconds 3600 --fuzz-runs 10000000 --fuzz-jobs 6
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libicu-dev libpng-dev portaudio19-dev
  clang clang-format libclang-rt-14-dev
  sox libsox-fmt-all sndfile-programs libsndfile1-dev fluidsynth
  python3 python3-mido aubio-tools flac xvfb xauth x11-apps x11-utils xdg-utils xdotool tesseract-ocr
  libsamplerate0-dev libsoxr-dev)

usage() {
  echo "usage: $0 [--test] [--run] [--sanitize] [--tsan] [--fuzz [--fuzz-seconds N] [--fuzz-runs N]" \
    "[--fuzz-jobs N] [--fuzz-fork N] [--fuzz-target T]...]" >&2
  exit 2
}
number() { [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "$1 needs a number" >&2; usage; }; }

want_test=0 want_run=0 sanitize=0 fuzz=0 tsan=0
campaign_seconds='' fuzz_runs='' fuzz_jobs='' fuzz_fork='' fuzz_only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --test) want_test=1 ;;
    --run) want_run=1 ;;
    --sanitize) sanitize=1 ;;
    --fuzz) fuzz=1 ;;
    --tsan) tsan=1 ;;
    --fuzz-seconds) number "$1" "${2:-}"; campaign_seconds=$2; shift ;;
    --fuzz-runs) number "$1" "${2:-}"; fuzz_runs=$2; shift ;;
    --fuzz-jobs) number "$1" "${2:-}"; fuzz_jobs=$2; shift ;;
    --fuzz-fork) number "$1" "${2:-}"; fuzz_fork=$2; shift ;;
    --fuzz-target) [ -n "${2:-}" ] || usage; fuzz_only+=("$2"); shift ;;
    *) usage ;;
  esac
  shift
done
if [ -n "$campaign_seconds$fuzz_runs$fuzz_jobs$fuzz_fork" ] || [ ${#fuzz_only[@]} -gt 0 ]; then
  fuzz=1
fi

# The program on the demo loop, in its own window.
run_program() {
  demo="$build/resources/demo/Demo Loop.wav"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display to show Snipora's window on. Run it under Xvfb:" >&2
    echo "  xvfb-run -a \"$build/app/snipora\" \"$demo\"" >&2
    echo "or without any display: QT_QPA_PLATFORM=offscreen \"$build/app/snipora\" \"$demo\"" >&2
    exit 1
  fi
  exec "$build/app/snipora" "$demo"
}

# CI's test of --run: the tree in SNIPORA_PREBUILT is built already.
if [ $want_run -eq 1 ] && [ -n "${SNIPORA_PREBUILT:-}" ]; then
  build=$SNIPORA_PREBUILT
  run_program
fi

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

# SNIPORA_JOBS caps the build's and the fuzzers' parallelism on a shared machine.
jobs=${SNIPORA_JOBS:-$(nproc)}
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
if [ $sanitize -eq 1 ]; then
  build=build-asan
  cmake -S . -B "$build" -G Ninja -DSNIPORA_STRICT=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSNIPORA_SANITIZE=ON -DSNIPORA_FUZZ=OFF -DSNIPORA_BENCH=OFF
  cmake --build "$build" -j "$jobs"
  if [ $want_test -eq 1 ]; then
    (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
  fi
elif [ $fuzz -eq 0 ] || [ $want_test -eq 1 ] || [ $want_run -eq 1 ]; then
  build=build
  cmake -S . -B "$build" -G Ninja -DSNIPORA_STRICT=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" -j "$jobs"
  if [ $want_test -eq 1 ]; then
    (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
  fi
fi

if [ $fuzz -eq 1 ]; then
  # Fuzzers go deep only when each run is cheap: optimised, with the debug
  # information the sanitizers' reports need, and with the assertions kept.
  fuzz_build=build-fuzz
  cmake -S . -B "$fuzz_build" -G Ninja -DSNIPORA_STRICT=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSNIPORA_SANITIZE=ON -DSNIPORA_FUZZ=ON -DSNIPORA_BENCH=OFF
  cmake --build "$fuzz_build" -j "$jobs" --target snipora_fuzz_targets

  # The targets named, in their order (the slowest first packs a campaign
  # best), or every one built.
  targets=()
  for name in "${fuzz_only[@]}"; do
    [ -f "$fuzz_build/fuzz/$name" ] || { echo "no fuzz target $name" >&2; exit 2; }
    targets+=("$name")
  done
  if [ ${#targets[@]} -eq 0 ]; then
    for f in "$fuzz_build"/fuzz/*; do
      [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f")")
    done
  fi

  # One folder per run, so that runs on other targets may go side by side.
  logs="$fuzz_build/fuzz-logs/$(date +%Y%m%d-%H%M%S)-$$"
  mkdir -p "$logs"
  if [ -n "$campaign_seconds$fuzz_runs" ]; then
    # A campaign: each target grows its own kept corpus; findings stay until
    # they are dealt with.
    seconds=${campaign_seconds:-0}
    store=${SNIPORA_FUZZ_CORPUS:-$PWD/fuzz-corpus}
    found_root="$store/findings"
  else
    seconds=${SNIPORA_FUZZ_SECONDS:-60}
    store=$(mktemp -d)
    trap 'rm -rf "$store"' EXIT
    found_root="$logs/findings"
  fi
  # Forked workers start the program anew for each job: a copy keeps a
  # rebuild during a long campaign out of it.
  mkdir -p "$logs/bin"
  for name in "${targets[@]}"; do cp "$fuzz_build/fuzz/$name" "$logs/bin/"; done
  slots=${fuzz_jobs:-$jobs}
  [ "$slots" -ge 1 ] || slots=1

  # Each target's seeds in the repository (valid inputs our writers made) are
  # replayed first and grow the corpus from there; libFuzzer writes new
  # inputs only into the first folder, the corpus.
  run_target() {
    local name=$1 corpus="$store/$1" findings="$found_root/$1" seeds=()
    mkdir -p "$corpus" "$findings"
    [ -d "fuzz/seeds/${name%_fuzz}" ] && seeds=("fuzz/seeds/${name%_fuzz}")
    local args=(-rss_limit_mb=2048 -timeout=30 -print_final_stats=1 "-artifact_prefix=$findings/")
    [ "$seconds" -gt 0 ] && args+=("-max_total_time=$seconds")
    [ -n "$fuzz_runs" ] && args+=("-runs=$fuzz_runs")
    [ -n "$fuzz_fork" ] && args+=("-fork=$fuzz_fork" -ignore_crashes=0)
    local start=$SECONDS status=0
    "$logs/bin/$name" "${args[@]}" "$corpus" "${seeds[@]}" >"$logs/$name.log" 2>&1 || status=$?
    echo "$status $((SECONDS - start))" >"$logs/$name.status"
  }

  # At most $slots targets at once; the machine may be shared.
  running=0
  for name in "${targets[@]}"; do
    if [ $running -ge "$slots" ]; then
      wait -n || true
      running=$((running - 1))
    fi
    run_target "$name" &
    running=$((running + 1))
  done
  wait || true

  status=0
  printf '%-26s %6s %12s %8s %9s %7s %7s %8s\n' target result runs seconds runs/s cov ft findings
  for name in "${targets[@]}"; do
    read -r code elapsed <"$logs/$name.status"
    # The last status line, "#runs ... cov: C ft: F" alone or forked ("#runs: cov: ...").
    line=$(grep -E '^#[0-9]+:?[[:space:]].*cov: [0-9]+' "$logs/$name.log" | tail -1 || true)
    runs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$line")
    cov=$(sed -E 's/.*cov: ([0-9]+).*/\1/' <<<"$line")
    ft=$(sed -E 's/.*ft: ([0-9]+).*/\1/' <<<"$line")
    found=$(find "$found_root/$name" -type f | wc -l)
    result=ok
    if [ "$code" -ne 0 ] || [ "$found" -gt 0 ]; then result=FAILED status=1; fi
    printf '%-26s %6s %12s %8s %9s %7s %7s %8s\n' "$name" "$result" "${runs:-0}" "$elapsed" \
      "$(( ${runs:-0} / (elapsed > 0 ? elapsed : 1) ))" "${cov:-?}" "${ft:-?}" "$found"
  done
  for name in "${targets[@]}"; do
    read -r code elapsed <"$logs/$name.status"
    if [ "$code" -ne 0 ]; then
      echo "--- $name ($logs/$name.log)"
      tail -40 "$logs/$name.log"
    fi
    find "$found_root/$name" -type f -exec echo "finding: {}" \;
  done
  [ $status -eq 0 ] || exit 1
fi
if [ $want_run -eq 1 ]; then
  run_program
fi
