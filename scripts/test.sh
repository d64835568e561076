#!/usr/bin/env bash
# Sets up, builds with warnings as errors under AddressSanitizer and UBSan, checks the
# formatting and runs every test headless: the windows offscreen, the dialogs on a virtual X
# server with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ZELVORAN_JOBS:-$(nproc)}"

scripts/setup.sh
# Qt wants a runtime folder of the user's own, which a CI machine's shell may not have.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -p build/test && mkdir -p -m 700 build/test/runtime
  export XDG_RUNTIME_DIR="$PWD/build/test/runtime"
fi
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DZELVORAN_WERROR=ON -DZELVORAN_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"

echo "Checking the layers"
scripts/check-layers.sh

echo "Checking the formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run -Werror

echo "Validating the desktop entry and the AppStream metainfo"
desktop-file-validate data/org.zelvoran.Zelvoran.desktop
appstreamcli validate --no-net data/org.zelvoran.Zelvoran.metainfo.xml

# The dialog tests want a real X server with a window manager: Xvfb on a display it finds
# free itself, and openbox.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=""
stop_display() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap stop_display EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$display_file")"
openbox >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
export ZELVORAN_REQUIRE_WM=1

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build/test --output-on-failure -j "$jobs"
