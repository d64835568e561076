#!/usr/bin/env bash
# What the receiver costs while it listens, from a release build, against its floor in the
# same run:
#  - the GUI (offscreen, on GLib's event loop as Qt runs by default) at real time on the
#    built-in board stand-in "sim", and on a pseudo-terminal fed by zelvoran-board: the share
#    of a core (the scheduler's run time of all its threads, in ns) and wake-ups (context
#    switches of all its threads) per second, after a start-up of 15 seconds; beside them
#    a bare Qt main window with one 40 ms timer, the floor of a Qt program that wakes for a
#    stream, and a plain loop sleeping to the next 40 ms, the floor of anything at 25 Hz;
#  - zelvoran-replay of a 24-hour capture with eight waterfalls, as a ratio to cat of the
#    same file in the same run.
#   bench/live_cost.sh [SECONDS]   (the length of each live run, 60 by default; 0 for the
#                                   replay alone)
# With ZELVORAN_BEFORE_BIN naming the bin/ folder of another build (an earlier version, say),
# each run is made with its programs too, one after the other, so the two can be compared.
# bench/listen_rounds.sh measures the live part with everything running side by side, in rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
settle=15  # past the start and the text cursors coming to rest
jobs="${ZELVORAN_JOBS:-4}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZELVORAN_TESTS=OFF -DZELVORAN_BENCH=ON \
  >/dev/null
cmake --build build/release -j "$jobs" --target zelvoran zelvoran-board zelvoran-replay \
  zelvoran_cld bare_window sleep_loop >/dev/null
after=$(pwd)/build/release/bin
builds=("$after")
[ -n "${ZELVORAN_BEFORE_BIN:-}" ] && builds=("$ZELVORAN_BEFORE_BIN" "$after")
source bench/listen_helpers.sh

# Measures a running process for $seconds; prints "CPU s/min, wake-ups/s". A thread that
# ends meanwhile takes its time along, so a listening receiver's threads are to last.
measure() {
  local pid=$1 c0 s0 t0 c1 s1 t1
  sleep "$settle"
  c0=$(cpu_ns "$pid") s0=$(switches "$pid") t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_ns "$pid") s1=$(switches "$pid") t1=$(date +%s.%N)
  awk -v c="$((c1 - c0))" -v s="$((s1 - s0))" -v t0="$t0" -v t1="$t1" 'BEGIN {
    wall = t1 - t0
    printf "%.4f CPU s per wall minute (%.3f %% of a core), %.1f wake-ups/s\n",
      c / 1e9 * 60 / wall, c / 1e9 / wall * 100, s / wall }'
}

live_runs() {
  echo "A bare Qt main window with one 40 ms timer, ${seconds} s:"
  "$after/bare_window" >/dev/null 2>&1 &
  pids+=($!)
  echo "  floor: $(measure "${pids[-1]}")"
  stop "${pids[-1]}"
  echo "A plain loop sleeping to the next 40 ms, ${seconds} s:"
  "$after/sleep_loop" &
  pids+=($!)
  echo "  floor: $(measure "${pids[-1]}")"
  stop "${pids[-1]}"
  for bin in "${builds[@]}"; do
    echo "GUI on the board stand-in (sim), ${seconds} s, $bin:"
    receiver_on "$bin" "sim-$RANDOM" sim
    echo "  receiver: $(measure "${pids[-1]}")"
    stop "${pids[-1]}"

    echo "GUI on a pseudo-terminal fed by zelvoran-board, ${seconds} s, $bin:"
    board_on "$bin" board
    local board=${pids[-1]}
    receiver_on "$bin" "pty-$RANDOM" "$tmp/board"
    local receiver=${pids[-1]}
    measure "$board" >"$tmp/board-cost" &
    echo "  receiver: $(measure "$receiver")"
    wait $!
    echo "  zelvoran-board: $(cat "$tmp/board-cost")"
    stop "$receiver" "$board"
  done
}
[ "$seconds" -gt 0 ] && live_runs

echo "24-hour replay with eight waterfalls against cat of the same capture:"
"$after/zelvoran-board" --capture "$tmp/day.bin" --seconds 86400 --start 00:00:00
cat "$tmp/day.bin" >/dev/null  # into the page cache for all
waterfalls=()
for i in 0 1 2 3 4 5 6 7; do waterfalls+=(--waterfall "$i:$((i % 7)):$((i * 37)).5:$tmp/w$i.bmp"); done
now() { date +%s.%N; }
runs=${ZELVORAN_RUNS:-21}
cat_once() { cat "$tmp/day.bin" >/dev/null; }
replay_once() {
  "$1/zelvoran-replay" --frequency 7150 "${waterfalls[@]}" "$tmp/day.bin" >/dev/null 2>&1
}
# Each run times cat and every build's replay one after the other, so that a busy spell of the
# shared machine falls on all of them alike; the medians of $runs runs (and the best) are kept.
for _ in $(seq "$runs"); do
  t0=$(now)
  cat_once
  echo "cat $(awk -v a="$t0" -v z="$(now)" 'BEGIN {print z - a}')"
  for bin in "${builds[@]}"; do
    t0=$(now)
    replay_once "$bin"
    echo "$bin $(awk -v a="$t0" -v z="$(now)" 'BEGIN {print z - a}')"
  done
done >"$tmp/times"
# The median and the best of one program's times.
stats() { awk -v who="$1" '$1 == who {print $2}' "$tmp/times" | sort -g |
  awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)], t[1]}'; }
read -r cat cat_best <<<"$(stats cat)"
for bin in "${builds[@]}"; do
  read -r replay replay_best <<<"$(stats "$bin")"
  awk -v bytes="$(stat -c %s "$tmp/day.bin")" -v cat="$cat" -v replay="$replay" -v bin="$bin" \
    -v cb="$cat_best" -v rb="$replay_best" -v runs="$runs" '
  BEGIN {
    printf "  %s: capture %.1f MB; medians of %d runs: cat %.3f s, replay %.3f s (%.0f times real time), replay / cat = %.1f (best: %.3f s / %.3f s = %.1f)\n",
      bin, bytes / 1e6, runs, cat, replay, 86400 / replay, replay / cat, rb, cb, rb / cb }'
done
