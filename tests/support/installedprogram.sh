# Sourced by the tests of the program installed into a prefix or unpacked from the Debian package:
# a throw-away folder that goes at the end with whatever the test started, and the checks both
# make of the files, of a play and of the end.
# shellcheck shell=bash

tmp=$(mktemp -d)
# Killed should the test stop early; emptied once waited for, lest the numbers be others' by then.
started=()
cleanup() {
    for p in "${started[@]}"; do
        if kill -0 "$p" 2>/dev/null; then kill -KILL "$p"; fi
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The desktop's id of the program, as the build sets it.
app=$(sed -n 's/^set(TUNELET_APP_ID \(.*\))$/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
[[ -n $app ]] || fail "no TUNELET_APP_ID in CMakeLists.txt"
mkdir "$tmp/music" "$tmp/home" "$tmp/config"
# The program runs with no display and no session bus, its home and settings in the throw-away
# folder; SDL's disk driver writes what it plays to $played.
played=$tmp/audio.raw
program_env=(HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=offscreen
             SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$played"
             DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus")

# expect_installed WHAT BINDIR LIBDIR SHAREDIR: the program, its audio module and what the
# desktop reads are there; WHAT heads the failure.
expect_installed() {
    local file
    for file in "$2/tunelet" "$3/libtunelet_audio.so" "$3/installed" \
                "$4/applications/$app.desktop" "$4/icons/hicolor/scalable/apps/$app.svg" \
                "$4/metainfo/$app.metainfo.xml"; do
        [[ -f $file ]] || fail "$1: $file"
    done
}

# check_desktop_entry SHAREDIR PROGRAM: the desktop entry and the metainfo are valid, the entry
# offers the program for MIDI and WAV files and tries PROGRAM.
check_desktop_entry() {
    local entry=$1/applications/$app.desktop metainfo=$1/metainfo/$app.metainfo.xml type
    desktop-file-validate "$entry" || fail "desktop entry"
    appstreamcli validate --no-net "$metainfo" >/dev/null ||
        fail "metainfo: $(appstreamcli validate --no-net "$metainfo")"
    for type in audio/midi audio/x-midi audio/x-wav audio/wav; do
        grep -q "^MimeType=.*$type;" "$entry" || fail "no $type"
    done
    grep -qxF "TryExec=$2" "$entry" || fail "TryExec: $(grep TryExec "$entry")"
}

# write_tone FILE: four seconds of a stereo tone, as a 16-bit WAV file.
write_tone() {
    python3 - "$1" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", s, s) for s in
                           (int(8000 * math.sin(i * 0.05)) for i in range(44100 * 4))))
PY
}

# Float samples in $played that are not silence: it plays.
sounds() {
    python3 - "$played" <<'PY'
import struct, sys
try:
    data = open(sys.argv[1], "rb").read()
except OSError:
    sys.exit(1)
n = len(data) // 4
sys.exit(0 if any(abs(v) > 0.01 for v in struct.unpack(f"<{n}f", data[:n * 4])) else 1)
PY
}

# expect_sound WHAT PID: the program PID plays; patient, since the machine may be busy.
expect_sound() {
    for _ in $(seq 600); do
        sounds && return
        kill -0 "$2" 2>/dev/null || fail "$1 ended on its own"
        sleep 0.1
    done
    fail "$1 did not play the file"
}

# expect_module PID MODULE: the program PID has its audio module from MODULE, and from nowhere
# else.
expect_module() {
    local modules
    modules=$(grep -F libtunelet_audio.so "/proc/$1/maps" |
              awk '{$1=$2=$3=$4=$5=""; sub(/^ +/, ""); print}' | sort -u)
    [[ $modules == "$2" ]] || fail "audio module loaded from: $modules"
}

# expect_clean_end PID WAITED [LOG]: after SIGTERM to the program PID, WAITED (the program, or
# what started it and waits for it) ends with status 0; LOG is shown when it does not.
expect_clean_end() {
    kill -TERM "$1"
    local status=0
    wait "$2" || status=$?
    started=()
    [[ $status -eq 0 ]] || fail "exit status $status after SIGTERM${3:+: $(cat "$3")}"
}

# expect_settings PROGRAM: the window's place is stored in the user's config folder, and
# nothing beside PROGRAM.
expect_settings() {
    local ini=$tmp/config/tunelet/setup.ini
    [[ -f $ini ]] || fail "settings not in the user's config folder: no $ini"
    grep -q '^TOP=' "$ini" && grep -q '^LEFT=' "$ini" || fail "TOP and LEFT not stored: $(cat "$ini")"
    [[ ! -e "$(dirname "$1")/setup.ini" ]] || fail "setup.ini written beside the installed program"
}
