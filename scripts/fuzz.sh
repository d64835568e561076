#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and UBSan, the libraries
# instrumented for coverage, and runs each named target (every one by default) for SECONDS
# (default 180), ZELVORAN_FUZZ_JOBS of them at a time (default: all at once), one process each,
# from a small seed corpus of valid input. Logs and findings go to build/fuzz/.
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#   scripts/fuzz.sh build     builds them only (the test script does, so that they cannot rot)
set -euo pipefail
cd "$(dirname "$0")/.."
all=(coff compensation hub settings state nmea gpsd scenario parmrk board options recording)
jobs="${ZELVORAN_JOBS:-$(nproc)}"

scripts/setup.sh
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVORAN_FUZZ=ON \
  -DZELVORAN_SANITIZE=ON -DZELVORAN_TESTS=OFF -DZELVORAN_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${all[@]/%/_fuzz}" zelvoran-make-cld \
  zelvoran-board zelvoran-synth >/dev/null
[ "${1:-}" = build ] && exit 0

seconds=${1:-180}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
parallel="${ZELVORAN_FUZZ_JOBS:-${#targets[@]}}"

corpus=build/fuzz/corpus
for target in "${all[@]}"; do mkdir -p "$corpus/$target" "build/fuzz/findings/$target"; done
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
# A GPS's bytes in pieces of four: a fix, its date and a fix lost.
printf '\x03$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n'\
'$GPZDA,123520.00,23,03,1994,00,00*6E\r\n$GNRMC,123521,V,,,,,,,230394,,,N*5F\r\n' \
  >"$corpus/nmea/fix.txt"
# Reports with a 3D fix a second apart, 0.3 s after their edges, then one without a fix.
for second in 1766566800 1766566801 1766566802; do
  python3 -c "import struct,sys; sys.stdout.buffer.write(struct.pack('<BBxxxxxxqH6x', 7, 3, $second, 1000))"
done >"$corpus/gpsd/reports.bin"
python3 -c "import struct,sys; sys.stdout.buffer.write(struct.pack('<BBxxxxxxqH6x', 1, 1, 0, 500))" \
  >>"$corpus/gpsd/reports.bin"
printf '# dial frequency, kHz\ndial 7150\nsounder 300 12.345 0.0123 30\n'\
'sounder 300 177.777 0.0189 22 0.5\nsounder 1800 1234.5678 0.0156 24\n' \
  >"$corpus/scenario/two.txt"
printf '\x02ab\xff\xffc\xff\x00\x00d\xff\x00xe\xffz' >"$corpus/parmrk/marks.bin"
# Commands at 19200 baud, a line reset, the divider at 1200 baud and a record at 57600.
printf '\x03\x10\xc0\x00\x05\x00\x00\x00\x24\x48\x04\x03\x10\x52\x54\x07\x03\x60\x12\x00'\
'\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x05\x05' >"$corpus/board/commands.bin"
printf '\x00--frequency\x007150\x00--waterfall\x002:0:12.357:w.bmp\x00-' >"$corpus/options/replay"
printf '\x01--capture\x00-\x00--seconds\x002.5\x00--start\x0012:00:00' >"$corpus/options/board"
printf '\x02--device\x00x\x00--gpsd\x00[::1]:2947\x00--pps\x00left' >"$corpus/options/dsp"
printf '\x03--output\x00a.flac\x00--echo\x005,-3\x00--seed\x0042\x00--mono' >"$corpus/options/synth"
printf '\x04sim,speed=60,scenario=/tmp/s.txt' >"$corpus/options/sim"
printf '\x05dsp,device=USB Audio,nmea=/dev/ttyACM0,9600,pps=right' >"$corpus/options/device"
build/fuzz/bin/zelvoran-synth --output "$corpus/recording/stereo.wav" --seconds 0.05 \
  --rate 8000 --start 23:59:59.98
build/fuzz/bin/zelvoran-synth --output "$corpus/recording/mono.flac" --seconds 0.1 --rate 8000 \
  --mono

pids=()
names=()
status=0
report() {
  local target=$1 pid=$2 result runs coverage
  if wait "$pid"; then result=ok; else result=FINDING; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$target.log" |
    grep -o '[0-9]*$' || echo '?')
  coverage=$(grep -E '^#[0-9]+' "build/fuzz/$target.log" | tail -n 1 |
    grep -oE 'cov: [0-9]+ ft: [0-9]+' || echo 'cov: ? ft: ?')
  echo "$target: $result, $runs runs, $coverage (build/fuzz/$target.log)"
}
for target in "${targets[@]}"; do
  if [ ${#pids[@]} -ge "$parallel" ]; then
    report "${names[0]}" "${pids[0]}"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
  max_len=4096
  case "$target" in hub | recording | state) max_len=16384 ;; esac
  build/fuzz/bin/${target}_fuzz -max_total_time="$seconds" -max_len="$max_len" \
    -artifact_prefix="build/fuzz/findings/$target/" -print_final_stats=1 \
    "$corpus/$target" >"build/fuzz/$target.log" 2>&1 &
  pids+=($!)
  names+=("$target")
done
for i in "${!pids[@]}"; do report "${names[$i]}" "${pids[$i]}"; done
exit "$status"
