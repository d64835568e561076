#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and runs each for SECONDS
# (default 180), with a small seed corpus of valid files.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}

scripts/setup.sh
if ! command -v clang++ >/dev/null || [ ! -d /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
fi
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVORAN_FUZZ=ON \
  -DZELVORAN_SANITIZE=ON -DZELVORAN_TESTS=OFF -DZELVORAN_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target coff_fuzz compensation_fuzz zelvoran-make-cld >/dev/null

mkdir -p build/fuzz/corpus/coff build/fuzz/corpus/compensation
build/fuzz/bin/zelvoran-make-cld build/fuzz/corpus/coff/stand-in.cld
printf '0.5\r\n-0.25\r\n1e-3 comment\r\n' >build/fuzz/corpus/compensation/three.txt
for target in coff compensation; do
  echo "Fuzzing the $target reader for $seconds s"
  build/fuzz/bin/${target}_fuzz -max_total_time="$seconds" -max_len=4096 \
    build/fuzz/corpus/$target 2>&1 | tail -n 3
done
