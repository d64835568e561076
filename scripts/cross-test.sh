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
