#!/usr/bin/env bash
# Usage: package_test.sh DEB
# The Debian package unpacked into a throw-away root: lintian has no errors, every file of ours
# is where Debian puts it, the desktop entry starts /usr/bin/tunelet, and the unpacked program
# answers --version and plays a WAV file with its audio module from the unpacked tree.
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tmp=$(mktemp -d)
pid=""
cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

lintian --fail-on error "$deb" || fail "lintian reports errors"
dpkg-deb -I "$deb" control | grep -q '^Depends:.*libfluidsynth' ||
    fail "no library dependencies: $(dpkg-deb -I "$deb" control)"

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
app=io.github.tunelet.Tunelet
libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tunelet
for file in usr/bin/tunelet "$libdir/libtunelet_audio.so" "$libdir/installed" \
            "usr/share/applications/$app.desktop" "usr/share/icons/hicolor/scalable/apps/$app.svg" \
            "usr/share/metainfo/$app.metainfo.xml" usr/share/doc/tunelet/copyright; do
    [[ -f "$root/$file" ]] || fail "not in the package: $file"
done
grep -qxF 'Exec=/usr/bin/tunelet %F' "$root/usr/share/applications/$app.desktop" ||
    fail "$(grep '^Exec' "$root/usr/share/applications/$app.desktop")"
desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop entry"

[[ $("$root/usr/bin/tunelet" --version) == Tunelet\ * ]] || fail "--version"

mkdir -p "$tmp/music" "$tmp/home" "$tmp/config"
python3 - "$tmp/music/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", s, s) for s in
                           (int(8000 * math.sin(i * 0.05)) for i in range(44100 * 4))))
PY
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=offscreen \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio.raw" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" \
    "$root/usr/bin/tunelet" "$tmp/music/tone.wav" &
pid=$!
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
    kill -0 "$pid" 2>/dev/null || fail "the unpacked program ended on its own"
    sleep 0.1
done
sounds || fail "the unpacked program did not play the file"
grep -qF "$root/$libdir/libtunelet_audio.so" "/proc/$pid/maps" || fail "audio module not from the package"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status after SIGTERM"
[[ -f $tmp/config/tunelet/setup.ini ]] || fail "settings not in the user's config folder"
echo "package $(basename "$deb"): lintian clean of errors, unpacked, played"
