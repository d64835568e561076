#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed programs from there:
# every program's version, a replay of a capture, the data files found in share/zelvoran/,
# the settings file read and written under a temporary XDG_CONFIG_HOME (and beside the
# program in a portable folder), and a Debian package with its dependencies.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export QT_QPA_PLATFORM=offscreen

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
usr=$tmp/root/usr
programs=(zelvoran zelvoran-replay zelvoran-board zelvoran-make-cld zelvoran-dsp zelvoran-synth)
for f in "${programs[@]/#/bin/}" \
  share/zelvoran/zelvoran.cld share/zelvoran/ZELVORAN.HLP share/zelvoran/sounders.csv \
  share/applications/org.zelvoran.Zelvoran.desktop \
  share/icons/hicolor/scalable/apps/org.zelvoran.Zelvoran.svg \
  share/metainfo/org.zelvoran.Zelvoran.metainfo.xml; do
  [ -f "$usr/$f" ] || fail "$f is not installed"
done

echo "Every program says its version"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the build"
for p in "${programs[@]}"; do
  got=$("$usr/bin/$p" --version)
  [ "$got" = "$p $version" ] || fail "$p --version said '$got'"
done

echo "The installed replay runs a capture"
"$usr/bin/zelvoran-board" --capture "$tmp/capture.bin" --seconds 900 --start 12:00:00
"$usr/bin/zelvoran-replay" --frequency 7150 "$tmp/capture.bin" >"$tmp/log.txt"
grep -q '^12:' "$tmp/log.txt" || fail "the replay logged no detection: $(head -c 300 "$tmp/log.txt")"

echo "The installed program finds its data files and keeps its settings under XDG_CONFIG_HOME"
paths=$(XDG_CONFIG_HOME="$tmp/cfg" HOME="$tmp/home" "$usr/bin/zelvoran" --paths)
expected="installed
load file: $usr/share/zelvoran/zelvoran.cld (found)
help file: $usr/share/zelvoran/ZELVORAN.HLP (found)
settings file: $tmp/cfg/zelvoran/zelvoran.ini (missing)
state folder: $tmp/home/.local/state/zelvoran/"
[ "$paths" = "$expected" ] || fail "zelvoran --paths said: $paths"

echo "With HOME unset the settings go into the home the password database names, and it says so"
home=$(getent passwd "$(id -u)" | cut -d: -f6)
paths=$(env -u HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME "$usr/bin/zelvoran" --paths)
grep -qx "settings file: $home/.config/zelvoran/zelvoran.ini (.*)" <<<"$paths" ||
  fail "without HOME, zelvoran --paths said: $paths"
grep -q "^HOME is not set: the settings file is $home/.config/zelvoran/zelvoran.ini" <<<"$paths" ||
  fail "without HOME, nothing said where the settings go: $paths"

# Runs a program with its settings until it has started, then ends it as a user would.
run_until_term() {
  local program=$1
  XDG_CONFIG_HOME="$tmp/cfg" HOME="$tmp/home" "$program" &
  local pid=$!
  sleep 3
  kill -TERM "$pid"
  wait "$pid" || fail "$program ended with $?"
}
settings='[zelvoran]
comport=COM1
name=XDGTEST

[ports]
COM1=sim
'
mkdir -p "$tmp/cfg/zelvoran"
printf '%s' "$settings" >"$tmp/cfg/zelvoran/zelvoran.ini"
run_until_term "$usr/bin/zelvoran"
written=$(cat "$tmp/cfg/zelvoran/zelvoran.ini")
grep -q '^qtmboot=FALSE$' <<<"$written" || fail "no settings written at shutdown: $written"
grep -q '^name=XDGTEST$' <<<"$written" || fail "the station name was not read: $written"
grep -q '^COM1=sim$' <<<"$written" || fail "the [ports] section was lost: $written"
[ ! -e "$usr/bin/zelvoran.ini" ] || fail "the installed program wrote beside itself"

echo "The same program in a folder with its data files keeps its settings beside itself"
mkdir "$tmp/portable"
cp "$usr/bin/zelvoran" "$usr/share/zelvoran/zelvoran.cld" "$usr/share/zelvoran/ZELVORAN.HLP" \
  "$tmp/portable/"
printf '%s' "${settings/XDGTEST/PORTABLE}" >"$tmp/portable/zelvoran.ini"
rm -rf "$tmp/cfg"
run_until_term "$tmp/portable/zelvoran"
grep -q '^name=PORTABLE$' "$tmp/portable/zelvoran.ini" || fail "the portable settings were not kept"
grep -q '^qtmboot=FALSE$' "$tmp/portable/zelvoran.ini" || fail "the portable settings were not written"
[ ! -e "$tmp/cfg" ] || fail "the portable program wrote under XDG_CONFIG_HOME"

echo "The installed receiver loads the software board from lib/zelvoran/ when a port names it"
[ -f "$usr/lib/zelvoran/zelvoran-dsp-device.so" ] || fail "the software board's module is not installed"
"$usr/bin/zelvoran-synth" --output "$tmp/band.wav" --seconds 5 >/dev/null
mkdir -p "$tmp/cfg/zelvoran"
printf '[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=dsp,input=%s,start=12:00:00\n' "$tmp/band.wav" \
  >"$tmp/cfg/zelvoran/zelvoran.ini"
run_until_term "$usr/bin/zelvoran" 2>"$tmp/dsp-run.txt"
if grep -q "software board" "$tmp/dsp-run.txt"; then
  fail "the installed receiver did not open the software board: $(cat "$tmp/dsp-run.txt")"
fi
ldd "$usr/bin/zelvoran" | grep -qE 'libsndfile|libportaudio|libfftw3' &&
  fail "the receiver itself loads the software board's libraries"

echo "cpack makes a Debian package with its dependencies declared"
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >/dev/null)
deb=$(ls "$tmp"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "the package does not depend on Qt Widgets: $depends"
contents=$(dpkg-deb -c "$deb")  # listed once: grep -q on a pipe would cut it short
grep -q './usr/share/zelvoran/zelvoran.cld' <<<"$contents" || fail "no load file in the package"
grep -q './usr/lib/zelvoran/zelvoran-dsp-device.so' <<<"$contents" ||
  fail "no software board module in the package"
grep -q 'libsndfile1' <<<"$depends" || fail "the package does not depend on libsndfile: $depends"
# Hamlib is loaded at the first locator: not at start, but installed with the package.
ldd "$usr/bin/zelvoran" | grep -q libhamlib && fail "the receiver loads Hamlib at start"
grep -q 'libhamlib4' <<<"$depends" || fail "the package does not depend on Hamlib: $depends"
echo "ok"
