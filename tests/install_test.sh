#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR
# Installs the built tree into a temporary prefix (with a blank in its path), validates what the
# desktop reads, then starts the installed program with a WAV file as a double-click would: it
# plays (SDL's disk driver writes what it plays), takes its audio module from the prefix, ends on
# SIGTERM and keeps setup.ini in the user's config folder.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
pid=""
cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$tmp/my apps"
app=io.github.tunelet.Tunelet
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/tunelet lib/tunelet/libtunelet_audio.so lib/tunelet/installed \
            "share/applications/$app.desktop" "share/icons/hicolor/scalable/apps/$app.svg" \
            "share/metainfo/$app.metainfo.xml"; do
    [[ -f "$prefix/$file" ]] || fail "not installed: $file"
done
desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null ||
    fail "metainfo: $(appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml")"
exec_line=$(grep '^Exec=' "$prefix/share/applications/$app.desktop")
[[ $exec_line == "Exec=\"$prefix/bin/tunelet\" %F" ]] || fail "unexpected $exec_line"
for type in audio/midi audio/x-midi audio/x-wav audio/wav; do
    grep -q "^MimeType=.*$type;" "$prefix/share/applications/$app.desktop" || fail "no $type"
done

mkdir -p "$tmp/music" "$tmp/home" "$tmp/config"
python3 - "$tmp/music/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", s, s) for s in
                           (int(8000 * math.sin(i * 0.05)) for i in range(44100 * 4))))
PY

cd "$tmp/music"
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=offscreen \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio.raw" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" \
    "$prefix/bin/tunelet" tone.wav &
pid=$!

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

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status after SIGTERM"

ini="$tmp/config/tunelet/setup.ini"
[[ -f $ini ]] || fail "no $ini"
grep -q '^TOP=' "$ini" && grep -q '^LEFT=' "$ini" || fail "TOP and LEFT not stored: $(cat "$ini")"
[[ ! -e "$prefix/bin/setup.ini" ]] || fail "setup.ini written beside the installed program"
echo "installed, validated, played from $prefix; settings in $ini"
