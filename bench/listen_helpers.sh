# Shared by the listening benchmarks (sourced): a scratch folder, the processes to end with it,
# a portable receiver on a device, and the counters of a running process. The caller sets
# `set -euo pipefail` and runs from the repository's top.
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$tmp/runtime}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# The time all the process's threads have run on a core, in ns.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d\n", n}'; }
# Context switches of all the process's threads: each is one wake-up or preemption.
switches() {
  cat /proc/"$1"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'
}

# A portable receiver folder: the program with its data files and its own settings.
receiver_on() {
  local bin=$1 dir=$tmp/$2 device=$3
  mkdir -p "$dir"
  cp "$bin/zelvoran" "$bin/zelvoran.cld" "$bin/ZELVORAN.HLP" "$dir/"
  printf '[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=%s\n' "$device" >"$dir/zelvoran.ini"
  "$dir/zelvoran" >/dev/null 2>&1 &
  pids+=($!)
}

# zelvoran-board of `bin` serving a pseudo-terminal at $tmp/NAME, waited for.
board_on() {
  local bin=$1 link=$tmp/$2
  rm -f "$link"
  "$bin/zelvoran-board" --link "$link" >/dev/null &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
}

stop() {
  kill -TERM "$@" 2>/dev/null || true
  wait "$@" 2>/dev/null || true
}
