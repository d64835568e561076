#!/usr/bin/env bash
# Sets up, builds and opens the receiver. With no settings file beside the program one is
# written that maps COM1 to the built-in board stand-in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZELVORAN_TESTS=OFF -DZELVORAN_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null

settings=build/release/bin/zelvoran.ini
if [ ! -f "$settings" ]; then
  printf '[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=sim\n' >"$settings"
fi
exec build/release/bin/zelvoran "$@"
