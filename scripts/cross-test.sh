#!/usr/bin/env bash
# Builds the core library and its tests for 64-bit ARM (Debian's cross compiler, the arm64
# Qt and GoogleTest libraries through multiarch) and runs them under qemu-user: the receiver
# on a machine whose extended real is a 128-bit quad, not the x87's 80 bits.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ZELVORAN_JOBS:-$(nproc)}"

scripts/setup.sh cross
# Qt wants a runtime folder of the user's own, which a CI machine's shell may not have.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -p build/aarch64 && mkdir -p -m 700 build/aarch64/runtime
  export XDG_RUNTIME_DIR="$PWD/build/aarch64/runtime"
fi
# Release, warnings as errors: the arm64 code runs emulated, so it is built optimised. All of
# it is built, the receiver and every test, so that none of it stops building there.
cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DZELVORAN_WERROR=ON -DZELVORAN_BENCH=OFF >/dev/null
cmake --build build/aarch64 -j "$jobs"

echo "Running the core and software board tests for aarch64 under qemu-user"
QT_QPA_PLATFORM=offscreen qemu-aarch64 build/aarch64/bin/core_tests --gtest_brief=1
# The program's own tests start it as a process, which qemu-user cannot do from here.
QT_QPA_PLATFORM=offscreen qemu-aarch64 build/aarch64/bin/dsp_tests --gtest_brief=1 \
  --gtest_filter='-DspMainTest.*'

# The software board's stream from a recording is the same byte for byte as x86-64's: both
# checksums are what an x86-64 build gives. A hard recording (lightning, bursts, an AGC, an
# echo, a wide spread of levels) so that a level on a step's edge turns up in it.
echo "Comparing the software board's stream from a recording with x86-64's"
recording=build/aarch64/portable.wav
stream=build/aarch64/portable.bin
qemu-aarch64 build/aarch64/bin/zelvoran-synth --output "$recording" --seconds 600 --rate 48000 \
  --seed 7 --snr-spread 15 --crashes 10 --bursts 0.4 --agc --echo 3,-6
qemu-aarch64 build/aarch64/bin/zelvoran-dsp --input "$recording" --start 12:00:00 \
  --capture "$stream" 2>/dev/null
same_as_x86() {
  local sum
  sum="$(sha256sum "$1" | cut -d' ' -f1)"
  if [ "$sum" != "$2" ]; then
    echo "$1: sha256 $sum, x86-64 gives $2" >&2
    exit 1
  fi
}
same_as_x86 "$recording" cd5ad18bbd1bfb5ffd0e675dffc5dd265a403ad672fcf5dfcd2df41cfbd894e9
same_as_x86 "$stream" 7e8bfa2dec406006e988d977c4305f01b8445816a3272cd1ce8978a4b4e97874
rm -f "$recording" "$stream"
