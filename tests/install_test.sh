#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR
# Installs the built tree into temporary prefixes, as an ordinary user when run as root (the build
# is then root's, as when a user installs from a build that root made), and checks that nothing
# is written into the build folder; validates what the desktop reads; then opens a WAV file with
# xdg-open's generic fallback, which runs the desktop entry's Exec as it stands: the installed
# program plays it (SDL's disk driver writes what it plays), takes its audio module from the
# prefix, ends on SIGTERM and keeps setup.ini in the user's config folder.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
chmod 755 "$tmp"
pid=""
opener=""
cleanup() {
    for p in $pid $opener; do
        if kill -0 "$p" 2>/dev/null; then kill -KILL "$p"; fi
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Root installs as nobody, who may read the build but not write it.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as_user[@]}" test -r "$build/cmake_install.cmake" ||
        fail "nobody cannot read $build: put the build where every user can read it"
fi
mkdir "$tmp/user"
[[ ${#as_user[@]} -eq 0 ]] || chown nobody "$tmp/user"

app=io.github.tunelet.Tunelet
touch "$tmp/stamp"
sleep 1  # a write within the same second as the stamp would not count as newer
# A blank in the path: the entry must quote it. Without one: the entry gives the path bare.
quoted="$tmp/user/my apps"
bare="$tmp/user/apps"
for prefix in "$quoted" "$bare"; do
    "${as_user[@]}" cmake --install "$build" --prefix "$prefix" >/dev/null 2>"$tmp/install.err" ||
        fail "install into $prefix: $(cat "$tmp/install.err")"
    for file in bin/tunelet lib/tunelet/libtunelet_audio.so lib/tunelet/installed \
                "share/applications/$app.desktop" "share/icons/hicolor/scalable/apps/$app.svg" \
                "share/metainfo/$app.metainfo.xml"; do
        [[ -f "$prefix/$file" ]] || fail "not installed: $prefix/$file"
    done
    desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry"
    appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null ||
        fail "metainfo: $(appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml")"
    for type in audio/midi audio/x-midi audio/x-wav audio/wav; do
        grep -q "^MimeType=.*$type;" "$prefix/share/applications/$app.desktop" || fail "no $type"
    done
    grep -qxF "TryExec=$prefix/bin/tunelet" "$prefix/share/applications/$app.desktop" ||
        fail "TryExec: $(grep TryExec "$prefix/share/applications/$app.desktop")"
done
grep -qxF "Exec=\"$quoted/bin/tunelet\" %F" "$quoted/share/applications/$app.desktop" ||
    fail "unexpected $(grep '^Exec=' "$quoted/share/applications/$app.desktop")"
grep -qxF "Exec=$bare/bin/tunelet %F" "$bare/share/applications/$app.desktop" ||
    fail "unexpected $(grep '^Exec=' "$bare/share/applications/$app.desktop")"
# CMake's own list of installed files is the only thing an install may leave in the build folder.
# ctest, which runs this test, keeps its log, checkpoint and timings in Testing/Temporary while
# it runs (under -j, as other tests end); those names there are its own.
ctest_own="$build/Testing/Temporary"
written=$(find "$build" -newer "$tmp/stamp" ! -name install_manifest.txt \
    ! -path "$ctest_own" ! \( -path "$ctest_own/*" -type f \( -name 'LastTest*.log*' \
    -o -name 'LastTestsFailed*.log*' -o -name CTestCheckpoint.txt -o -name CTestCostData.txt \) \) \
    -print)
[[ -z $written ]] || fail "installing wrote into the build folder: $written"
prefix=$bare

mkdir -p "$tmp/music" "$tmp/home"
python3 - "$tmp/music/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", s, s) for s in
                           (int(8000 * math.sin(i * 0.05)) for i in range(44100 * 4))))
PY

# No desktop named: xdg-open takes its generic way, the default application for the file's type,
# and runs the first word of its Exec as the program.
mkdir -p "$tmp/config"
printf '[Default Applications]\naudio/x-wav=%s.desktop\naudio/wav=%s.desktop\n' "$app" "$app" \
    >"$tmp/config/mimeapps.list"
cd "$tmp/music"
env -i PATH="$PATH" HOME="$tmp/home" DISPLAY=:tunelet-test XDG_CONFIG_HOME="$tmp/config" \
    XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$tmp/none" QT_QPA_PLATFORM=offscreen \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio.raw" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" \
    ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    xdg-open "$tmp/music/tone.wav" >"$tmp/xdg-open.log" 2>&1 &
opener=$!
for _ in $(seq 600); do
    pid=$(pgrep -x -P "$opener" tunelet || true)
    [[ -n $pid ]] && break
    kill -0 "$opener" 2>/dev/null || fail "xdg-open ended without starting Tunelet: $(cat "$tmp/xdg-open.log")"
    sleep 0.1
done
[[ -n $pid ]] || fail "xdg-open did not start Tunelet"
[[ $(readlink "/proc/$pid/exe") == "$prefix/bin/tunelet" ]] || fail "started $(readlink "/proc/$pid/exe")"
tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qxF "$prefix/bin/tunelet $tmp/music/tone.wav " ||
    fail "started with: $(tr '\0' ' ' <"/proc/$pid/cmdline")"

# Float samples that are not silence: it plays. Patient, since the machine may be busy.
sounds() {
    python3 - "$tmp/audio.raw" <<'PY'
import struct, sys
try:
    data = open(sys.argv[1], "rb").read()
except OSError:
    sys.exit(1)
n = len(data) // 4
sys.exit(0 if any(abs(v) > 0.01 for v in struct.unpack(f"<{n}f", data[:n * 4])) else 1)
PY
}
for _ in $(seq 600); do
    sounds && break
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended on its own"
    sleep 0.1
done
sounds || fail "the installed program did not play the file"

modules=$(grep -F libtunelet_audio.so "/proc/$pid/maps" | awk '{$1=$2=$3=$4=$5=""; sub(/^ +/, ""); print}' | sort -u)
[[ $modules == "$prefix/lib/tunelet/libtunelet_audio.so" ]] || fail "audio module loaded from: $modules"

# xdg-open waits for the program and fails unless it ends with status 0.
kill -TERM "$pid"
status=0
wait "$opener" || status=$?
opener=""
pid=""
[[ $status -eq 0 ]] || fail "exit status $status after SIGTERM: $(cat "$tmp/xdg-open.log")"

ini="$tmp/config/tunelet/setup.ini"
[[ -f $ini ]] || fail "no $ini"
grep -q '^TOP=' "$ini" && grep -q '^LEFT=' "$ini" || fail "TOP and LEFT not stored: $(cat "$ini")"
[[ ! -e "$prefix/bin/setup.ini" ]] || fail "setup.ini written beside the installed program"
echo "installed, validated, played from $prefix; settings in $ini"
