#!/usr/bin/env bash
# What the receiver costs while it listens, measured in rounds that run everything side by
# side, so that a busy spell of the shared machine falls on all alike: each round starts the
# floors (a bare Qt main window with one 40 ms timer; a plain loop sleeping to the next 40 ms),
# and for this build (and ZELVORAN_BEFORE_BIN's, an earlier build's bin/ folder, when set) the
# GUI offscreen on the board stand-in "sim" and on a pseudo-terminal fed by that build's
# zelvoran-board; after a start-up of 15 s it measures all of them over the same SECONDS: the
# share of a core (the scheduler's run time of all threads) and wake-ups (context switches)
# per second. Printed: each round, then per program the median, lowest and highest, and the
# median of the rounds' after/before ratios.
#   bench/listen_rounds.sh [ROUNDS] [SECONDS]   (12 rounds of 45 s by default)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-12}
seconds=${2:-45}
settle=15  # past the start and the text cursors coming to rest
jobs="${ZELVORAN_JOBS:-4}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZELVORAN_TESTS=OFF -DZELVORAN_BENCH=ON \
  >/dev/null
cmake --build build/release -j "$jobs" --target zelvoran zelvoran-board zelvoran_cld \
  bare_window sleep_loop >/dev/null
source bench/listen_helpers.sh
after=$(pwd)/build/release/bin
builds=(after)
declare -A bins=([after]=$after)
if [ -n "${ZELVORAN_BEFORE_BIN:-}" ]; then
  builds=(before after)
  bins[before]=$ZELVORAN_BEFORE_BIN
fi

for round in $(seq "$rounds"); do
  declare -A measured=()
  "$after/bare_window" >/dev/null 2>&1 &
  pids+=($!)
  measured[window]=$!
  "$after/sleep_loop" &
  pids+=($!)
  measured[sleep]=$!
  for build in "${builds[@]}"; do
    receiver_on "${bins[$build]}" "sim-$build-$round" sim
    measured[$build-sim]=${pids[-1]}
    board_on "${bins[$build]}" "board-$build-$round"
    receiver_on "${bins[$build]}" "pty-$build-$round" "$tmp/board-$build-$round"
    measured[$build-pty]=${pids[-1]}
  done
  sleep "$settle"
  declare -A c0=() s0=()
  for name in "${!measured[@]}"; do
    c0[$name]=$(cpu_ns "${measured[$name]}")
    s0[$name]=$(switches "${measured[$name]}")
  done
  t0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(date +%s.%N)
  for name in "${!measured[@]}"; do
    c=$(($(cpu_ns "${measured[$name]}") - c0[$name]))
    s=$(($(switches "${measured[$name]}") - s0[$name]))
    awk -v r="$round" -v n="$name" -v c="$c" -v s="$s" -v t0="$t0" -v t1="$t1" \
      'BEGIN { printf "%d %s %.4f %.2f\n", r, n, c / 1e9 / (t1 - t0) * 100, s / (t1 - t0) }'
  done | sort -k2 | tee -a "$tmp/rounds"
  stop "${pids[@]}"
  pids=()
done

echo "Medians of $rounds rounds of $seconds s (lowest..highest): % of a core, wake-ups/s"
for name in window sleep "${builds[@]/%/-sim}" "${builds[@]/%/-pty}"; do
  awk -v n="$name" '$2 == n {print $3, $4}' "$tmp/rounds" | awk -v n="$name" '
    { c[NR] = $1; w[NR] = $2 }
    function median(a, k,   i, j, t) {
      for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    END {
      mc = median(c, NR); lo = c[1]; hi = c[NR]; mw = median(w, NR)
      printf "  %-10s %.4f %% (%.4f..%.4f), %.1f wake-ups/s\n", n, mc, lo, hi, mw }'
done
if [ "${#builds[@]}" -eq 2 ]; then
  for device in sim pty; do
    awk -v d="$device" '$2 == "before-" d {b[$1] = $3} $2 == "after-" d {a[$1] = $3}
      END { k = 0; for (r in a) if (b[r] > 0) r_[++k] = a[r] / b[r]
        for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (r_[j] < r_[i]) { t = r_[i]; r_[i] = r_[j]; r_[j] = t }
        m = k % 2 ? r_[(k + 1) / 2] : (r_[k / 2] + r_[k / 2 + 1]) / 2
        printf "  after/before on %s: median of the rounds %.3f (%.3f..%.3f)\n", d, m, r_[1], r_[k] }' \
      "$tmp/rounds"
  done
fi
