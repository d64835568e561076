#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and UBSan, the library
# instrumented for coverage, and runs every target for SECONDS (default 180) at once, one
# process each, from a small seed corpus of valid input. Logs and findings go to build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
jobs="${ZELVORAN_JOBS:-$(nproc)}"
targets=(coff compensation hub settings state)

scripts/setup.sh
if ! command -v clang++ >/dev/null || [ ! -d /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
fi
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVORAN_FUZZ=ON \
  -DZELVORAN_SANITIZE=ON -DZELVORAN_TESTS=OFF -DZELVORAN_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${targets[@]/%/_fuzz}" zelvoran-make-cld \
  zelvoran-board >/dev/null

corpus=build/fuzz/corpus
for target in "${targets[@]}"; do mkdir -p "$corpus/$target" "build/fuzz/findings/$target"; done
build/fuzz/bin/zelvoran-make-cld "$corpus/coff/stand-in.cld"
printf '0.5\r\n-0.25\r\n1e-3 comment\r\n' >"$corpus/compensation/three.txt"
printf '[zelvoran]\r\ncomport=COM1\r\nqtmboot=TRUE\r\ngain=3\r\nthreshold=12.50\r\n'\
'NMEAOffset=-1\r\nrxdelay=0.012300\r\nname=G4ABC\r\ncompfile=comp.txt\r\n'\
'periods=300,450,0,1800\r\nPPS=inverted\r\n[ports]\r\nCOM1=sim\r\n' >"$corpus/settings/written.ini"
# A statistics table and a waterfall picture as the state folder keeps them (the first byte
# chooses which one the target reads).
printf '\x00zelvoran statistics 1\nstart\t24/12/2026 08:00:00\nrow\t300\t12345678000\t5\t08:10\t09:15\n'\
'row\t450\t177777777000\t2\t08:11\t08:20\n' >"$corpus/state/table.txt"
{
  printf '\x01'
  convert -size 326x190 xc:white -set Zelvoran-Column 3.5 -set Zelvoran-LastHour 7 \
    -set Zelvoran-Written 1766570000000 -set Zelvoran-Next 'next: 07:30:00' PNG32:-
} >"$corpus/state/picture.bin"
# The hub's head (no dial frequency, no receive delay, waterfall 0 on slot 0 at
# 12.3 s, the others idle) before four seconds of the stand-in's stream around a sweep.
stream=$(mktemp)
trap 'rm -f "$stream"' EXIT
build/fuzz/bin/zelvoran-board --capture "$stream" --seconds 4 --start 00:00:10 >/dev/null
{
  printf '\x00\x00\x00\x00\x00\x00\x00\x7f\x0a'
  for _ in 1 2 3 4 5 6 7; do printf '\x80\x00\x00'; done
  cat "$stream"
} >"$corpus/hub/sweep.bin"

pids=()
for target in "${targets[@]}"; do
  max_len=4096
  case "$target" in hub | state) max_len=16384 ;; esac
  build/fuzz/bin/${target}_fuzz -max_total_time="$seconds" -max_len="$max_len" \
    -artifact_prefix="build/fuzz/findings/$target/" -print_final_stats=1 \
    "$corpus/$target" >"build/fuzz/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then result=ok; else result=FINDING; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/${targets[$i]}.log" |
    grep -o '[0-9]*$' || echo '?')
  coverage=$(grep -E '^#[0-9]+' "build/fuzz/${targets[$i]}.log" | tail -n 1 |
    grep -oE 'cov: [0-9]+ ft: [0-9]+' || echo 'cov: ? ft: ?')
  echo "${targets[$i]}: $result, $runs runs, $coverage (build/fuzz/${targets[$i]}.log)"
done
exit "$status"
