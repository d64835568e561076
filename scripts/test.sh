#!/usr/bin/env bash
# Sets up, builds with warnings as errors under AddressSanitizer and UBSan, checks the
# formatting and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ZELVORAN_JOBS:-$(nproc)}"

scripts/setup.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DZELVORAN_WERROR=ON -DZELVORAN_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"

echo "Checking the formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run -Werror

echo "Validating the desktop entry and the AppStream metainfo"
desktop-file-validate data/org.zelvoran.Zelvoran.desktop
appstreamcli validate --no-net data/org.zelvoran.Zelvoran.metainfo.xml

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build/test --output-on-failure -j "$jobs"
