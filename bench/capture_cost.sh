#!/usr/bin/env bash
# Live capture's cost against parec from the same source, in one run: a sound server of the
# bench's own (PulseAudio with a null sink, its socket in a temporary folder) and, for each of
# parec (as it comes, and asking for the 1 s fragments capture takes), capture_cpu (this
# build) and optionally an earlier capture_cpu, the CPU share of one core and the wake-ups
# (context switches of all its threads, voluntary and not) per second, after a start-up of a
# few seconds. One after the other: each sets the source's latency for itself.
#   bench/capture_cost.sh [SECONDS] [EARLIER_CAPTURE_CPU]   (30 s by default; the earlier
#                                                           build is given the source by
#                                                           its name too)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
before=${2:-}
settle=4
jobs="${ZELVORAN_JOBS:-4}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZELVORAN_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs" --target capture_cpu >/dev/null
capture_cpu=$(pwd)/build/release/bin/capture_cpu
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The server runs as an ordinary process (as root too), knows only its own socket and never
# starts a second one for a client.
export HOME=$tmp PULSE_RUNTIME_PATH=$tmp/run PULSE_STATE_PATH=$tmp/state
export PULSE_SERVER=unix:$tmp/run/native PULSE_CLIENTCONFIG=$tmp/client.conf
mkdir -m 700 "$tmp/run" "$tmp/state"
echo "autospawn = no" >"$tmp/client.conf"
printf 'load-module module-native-protocol-unix socket=%s auth-anonymous=1\n%s\n' \
  "$tmp/run/native" "load-module module-null-sink sink_name=bench rate=48000 channels=2" \
  >"$tmp/server.pa"
pulseaudio -n -F "$tmp/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --log-target=file:"$tmp/server.log" &
pids+=($!)
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
# ALSA knows only a null device: PortAudio's look for cards costs nothing.
printf 'pcm.null { type null }\npcm.!default null\n' >"$tmp/asound.conf"
export ALSA_CONFIG_PATH=$tmp/asound.conf

# CPU nanoseconds of all of a process's threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {print n}'; }
# Context switches of all its threads: all of them, and the voluntary ones (its own waits;
# the others are preemptions, which a busy machine adds).
switches() {
  cat /proc/"$1"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'
}
waits() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
# Measures a running process for $seconds; prints "CPU% wake-ups/s waits/s".
measure() {
  local pid=$1 c0 s0 w0 t0 c1 s1 w1 t1
  sleep "$settle"
  c0=$(cpu_ns "$pid") s0=$(switches "$pid") w0=$(waits "$pid") t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_ns "$pid") s1=$(switches "$pid") w1=$(waits "$pid") t1=$(date +%s.%N)
  awk -v c="$((c1 - c0))" -v s="$((s1 - s0))" -v w="$((w1 - w0))" -v t0="$t0" -v t1="$t1" '
  BEGIN {
    wall = t1 - t0
    printf "%.3f %.1f %.1f\n", c / 1e9 / wall * 100, s / wall, w / wall }'
}
# run KEY LABEL COMMAND...: measures the command; its figures also go to $tmp/KEY.cost.
run() {
  local key=$1 label=$2
  shift 2
  "$@" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  read -r cpu wakes waited < <(measure "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  printf '  %-34s %7.3f %% of a core  %6.1f wake-ups/s (%5.1f its own)\n' "$label" "$cpu" \
    "$wakes" "$waited"
  echo "$cpu $wakes $waited" >"$tmp/$key.cost"
}

echo "Capture from the null sink's monitor, 48 kHz stereo, ${seconds} s each:"
run parec "parec" parec -d bench.monitor --raw
run parec1000 "parec --latency-msec=1000" parec -d bench.monitor --raw --latency-msec=1000
run after "capture_cpu (this build)" "$capture_cpu" bench.monitor $((seconds + settle + 5))
if [ -n "$before" ]; then
  run before "capture_cpu (earlier build)" "$before" bench.monitor $((seconds + settle + 5))
fi
# ratio A B LABEL: A's figures over B's.
ratio() {
  local ac aw ao bc bw bo
  read -r ac aw ao <"$tmp/$1.cost"
  read -r bc bw bo <"$tmp/$2.cost"
  awk -v ac="$ac" -v aw="$aw" -v ao="$ao" -v bc="$bc" -v bw="$bw" -v bo="$bo" -v label="$3" '
  BEGIN {
    printf "  %-34s CPU %5.2f   wake-ups %5.2f (its own %5.2f)\n", label, ac / bc, aw / bw,
      ao / bo }'
}
ratio after parec "this build / parec"
ratio after parec1000 "this build / parec at 1 s"
if [ -n "$before" ]; then
  ratio before parec "earlier build / parec"
  ratio before parec1000 "earlier build / parec at 1 s"
fi
