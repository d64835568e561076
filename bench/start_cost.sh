#!/usr/bin/env bash
# Start to first window of the receiver, from a release build, against its floors in the same
# run: a bare Qt main window (bench/bare_window.cpp), the same window with one line of text,
# which loads the fonts as any window with words does, and the same window dressed as the
# receiver's first window looks (size, font, menus, labels, the bold time box, the frequency
# box) with no receiver behind it. bench/first_window.cpp, preloaded into each, takes the time
# from the launch to the first window painted and ends the program there.
# Each case is the median of RUNS launches, the cases taken in turn so that a busy machine
# weighs on all alike:
#  - warm (the files in the page cache) and cold (the program's files, its libraries, Qt's
#    plugins, the fonts and the state folder dropped from the page cache first; pages that
#    other running programs have mapped stay, so "cold" is a lower bound);
#  - an empty state folder and a full one (eight waterfall pictures and a day's table, made
#    by the receiver itself on the board stand-in at 3000 times real time);
#  - offscreen, and on Xvfb with openbox where they are installed.
#   bench/start_cost.sh [RUNS]   (21 by default)
# With ZELVORAN_BEFORE_BIN naming the bin/ folder of another build, its receiver runs too.
# On a shared machine, `taskset -c CPUS bench/start_cost.sh` keeps every launch on those CPUs.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
jobs="${ZELVORAN_JOBS:-4}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZELVORAN_TESTS=OFF -DZELVORAN_BENCH=ON \
  >/dev/null
cmake --build build/release -j "$jobs" --target zelvoran zelvoran_cld bare_window first_window \
  >/dev/null
after=$(pwd)/build/release/bin
shim=$(pwd)/build/release/bench/libfirst_window.so
builds=("$after")
[ -n "${ZELVORAN_BEFORE_BIN:-}" ] && builds=("$ZELVORAN_BEFORE_BIN" "$after")
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$tmp/runtime}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# A portable receiver folder on the board stand-in, with the settings given.
receiver_folder() {
  local bin=$1 dir=$2 settings=$3
  mkdir -p "$dir"
  cp "$bin/zelvoran" "$bin/zelvoran.cld" "$bin/ZELVORAN.HLP" "$bin/sounders.csv" "$dir/"
  cp "$bin"/zelvoran-*-device.so "$dir/" 2>/dev/null || true
  printf '%b' "$settings" >"$dir/zelvoran.ini"
}

settings='[zelvoran]\ncomport=COM1\nfrequency=7150.0\n[ports]\nCOM1=sim\n[waterfalls]\n'
for i in 1 2 3 4 5 6 7 8; do settings+="waterfall$i=$(((i - 1) % 7)),$((i * 4321))\n"; done

# The full state: a day at 3000 times real time, then a quit that writes it all.
echo "Making a full state folder (a day on the stand-in, about 30 s)..."
receiver_folder "$after" "$tmp/full" "${settings/COM1=sim/COM1=sim,speed=3000}"
QT_QPA_PLATFORM=offscreen "$tmp/full/zelvoran" >/dev/null 2>&1 &
pids+=($!)
sleep 30
kill -TERM "${pids[-1]}"
wait "${pids[-1]}" || true
[ -f "$tmp/full/zelvoran-state/statistics.txt" ] || {
  echo "no state was written" >&2
  exit 1
}
echo "  $(ls "$tmp/full/zelvoran-state" | grep -c png) pictures," \
  "$(grep -c '^row' "$tmp/full/zelvoran-state/statistics.txt") table rows"

# Drops a program's files from the page cache: itself, its libraries, Qt's plugins, fonts.
evict() {
  local program=$1 folder=$2
  {
    echo "$program"
    ldd "$program" | awk '/=> \// {print $3}'
    find "$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /nonexistent)" \
      /usr/share/fonts /var/cache/fontconfig "$folder" -type f 2>/dev/null
  } | python3 -c '
import os, sys
for path in sys.stdin.read().split("\n"):
    try:
        fd = os.open(path, os.O_RDONLY)
    except OSError:
        continue
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)'
}

# One launch; prints the milliseconds to the first window.
launch() {
  local program=$1 folder=$2
  shift 2
  (cd "$folder" && ZELVORAN_LAUNCH_US=${EPOCHREALTIME/./} LD_PRELOAD=$shim "$program" "$@" \
    2>&1 >/dev/null | awk '/^first window/ {print $(NF - 1)}')
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The cases: NAME PROGRAM FOLDER [ARGUMENT].
cases=("bare-window $after/bare_window $tmp" "bare-window-text $after/bare_window $tmp --text"
  "bare-window-look $after/bare_window $tmp --look")
n=0
for bin in "${builds[@]}"; do
  n=$((n + 1))
  receiver_folder "$bin" "$tmp/empty$n" "$settings"
  receiver_folder "$bin" "$tmp/full$n" "$(cat "$tmp/full/zelvoran.ini")"
  cp -r "$tmp/full/zelvoran-state" "$tmp/full$n/"
  cases+=("receiver$n-empty $tmp/empty$n/zelvoran $tmp/empty$n")
  cases+=("receiver$n-full $tmp/full$n/zelvoran $tmp/full$n")
done

measure_platform() {
  local platform=$1
  declare -A got=()
  for _ in $(seq "$runs"); do
    for c in "${cases[@]}"; do
      read -r name program folder argument <<<"$c"
      got[$name-warm]+="$(QT_QPA_PLATFORM=$platform launch "$program" "$folder" $argument) "
      evict "$program" "$folder"
      got[$name-cold]+="$(QT_QPA_PLATFORM=$platform launch "$program" "$folder" $argument) "
    done
  done
  echo "$platform, median of $runs launches, ms to the first window" \
    "(ratio to the bare window, to the one with text, to the dressed one):"
  for c in "${cases[@]}"; do
    read -r name _ _ <<<"$c"
    for cache in warm cold; do
      local m bare text look
      m=$(tr ' ' '\n' <<<"${got[$name-$cache]}" | grep . | median)
      bare=$(tr ' ' '\n' <<<"${got[bare-window-$cache]}" | grep . | median)
      text=$(tr ' ' '\n' <<<"${got[bare-window-text-$cache]}" | grep . | median)
      look=$(tr ' ' '\n' <<<"${got[bare-window-look-$cache]}" | grep . | median)
      awk -v n="$name" -v c="$cache" -v m="$m" -v b="$bare" -v t="$text" -v l="$look" \
        'BEGIN {printf "  %-18s %-4s %7.1f  (%.2f x, %.2f x, %.2f x)\n", n, c, m, m / b, m / t, m / l}'
    done
  done
}

echo "Builds: ${builds[*]} (receiver1 is the first, receiver2 the second)"
measure_platform offscreen
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  display_file=$tmp/display
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$display_file")"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
  measure_platform xcb
fi
