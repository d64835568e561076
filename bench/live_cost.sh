#!/usr/bin/env bash
# What the receiver costs while it listens, from a release build:
#  - the GUI (offscreen) at real time on the built-in board stand-in "sim", and on a
#    pseudo-terminal fed by zelvoran-board: CPU seconds per wall minute and wake-ups
#    (context switches of all its threads) per second, after a start-up of a few seconds;
#  - zelvoran-replay of a 24-hour capture with eight waterfalls, as a ratio to cat of the
#    same file in the same run.
#   bench/live_cost.sh [SECONDS]   (the length of each live run, 60 by default; 0 for the
#                                   replay alone)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
settle=5
jobs="${ZELVORAN_JOBS:-4}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZELVORAN_TESTS=OFF -DZELVORAN_BENCH=OFF \
  >/dev/null
cmake --build build/release -j "$jobs" >/dev/null
bin=$(pwd)/build/release/bin
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
tick=$(getconf CLK_TCK)

# CPU ticks (user + system) of a process, all its threads.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Context switches of all the process's threads: each is one wake-up or preemption.
switches() {
  cat /proc/"$1"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'
}

# Measures a running process for $seconds; prints "CPU s/min, wake-ups/s".
measure() {
  local pid=$1 c0 s0 t0 c1 s1 t1
  sleep "$settle"
  c0=$(cpu_ticks "$pid") s0=$(switches "$pid") t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_ticks "$pid") s1=$(switches "$pid") t1=$(date +%s.%N)
  awk -v c="$((c1 - c0))" -v s="$((s1 - s0))" -v t0="$t0" -v t1="$t1" -v hz="$tick" 'BEGIN {
    wall = t1 - t0
    printf "%.3f CPU s per wall minute (%.2f %% of a core), %.1f wake-ups/s\n",
      c / hz * 60 / wall, c / hz / wall * 100, s / wall }'
}

# A portable receiver folder: the program with its data files and its own settings.
receiver_on() {
  local dir=$tmp/$1 device=$2
  mkdir -p "$dir"
  cp "$bin/zelvoran" "$bin/zelvoran.cld" "$bin/ZELVORAN.HLP" "$dir/"
  printf '[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=%s\n' "$device" >"$dir/zelvoran.ini"
  "$dir/zelvoran" >/dev/null 2>&1 &
  pids+=($!)
}

live_runs() {
echo "GUI on the board stand-in (sim), ${seconds} s:"
receiver_on sim sim
echo "  receiver: $(measure "${pids[-1]}")"
kill -TERM "${pids[-1]}"
wait "${pids[-1]}" || true

echo "GUI on a pseudo-terminal fed by zelvoran-board, ${seconds} s:"
"$bin/zelvoran-board" --link "$tmp/board" >/dev/null &
board=$!
pids+=("$board")
for _ in $(seq 50); do [ -e "$tmp/board" ] && break; sleep 0.1; done
receiver_on pty "$tmp/board"
receiver=${pids[-1]}
measure "$board" >"$tmp/board-cost" &
echo "  receiver: $(measure "$receiver")"
wait $!
echo "  zelvoran-board: $(cat "$tmp/board-cost")"
kill -TERM "$receiver" "$board"
wait "$receiver" "$board" || true
}
[ "$seconds" -gt 0 ] && live_runs

echo "24-hour replay with eight waterfalls against cat of the same capture:"
"$bin/zelvoran-board" --capture "$tmp/day.bin" --seconds 86400 --start 00:00:00
cat "$tmp/day.bin" >/dev/null  # into the page cache for both
waterfalls=()
for i in 0 1 2 3 4 5 6 7; do waterfalls+=(--waterfall "$i:$((i % 7)):$((i * 37)).5:$tmp/w$i.bmp"); done
now() { date +%s.%N; }
# The best of three runs of each, one after the other: the machine may be busy meanwhile.
best() {
  local best="" t0 t1
  for _ in 1 2 3; do
    t0=$(now)
    "$@"
    t1=$(now)
    best=$(awk -v b="$best" -v t="$(awk -v a="$t0" -v z="$t1" 'BEGIN {print z - a}')" \
      'BEGIN {print (b == "" || t < b) ? t : b}')
  done
  echo "$best"
}
cat_once() { cat "$tmp/day.bin" >/dev/null; }
pipe_once() { cat "$tmp/day.bin" | cat >/dev/null; }
replay_once() {
  "$bin/zelvoran-replay" --frequency 7150 "${waterfalls[@]}" "$tmp/day.bin" >/dev/null 2>&1
}
cat=$(best cat_once)
pipe=$(best pipe_once)
replay=$(best replay_once)
awk -v bytes="$(stat -c %s "$tmp/day.bin")" -v cat="$cat" -v pipe="$pipe" -v replay="$replay" '
BEGIN {
  printf "  capture %.1f MB; cat %.3f s, cat | cat %.3f s, replay %.3f s (%.0f times real time)\n",
    bytes / 1e6, cat, pipe, replay, 86400 / replay
  printf "  replay / cat = %.1f, replay / (cat | cat) = %.1f\n", replay / cat, replay / pipe }'
