#!/usr/bin/env bash
# Builds the media benchmark and runs it beside the fluidsynth command line on the same dense
# General MIDI file and SoundFont, printing raw figures and ratios. Not a test: nothing fails
# on a figure. Usage: bench/media_bench.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target media_bench --parallel 2 >/dev/null
BENCH="$BUILD_DIR/bench/media_bench"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
python3 bench/make_dense_midi.py "$WORK/dense.mid"
SOUNDFONT=$(readlink -f /usr/share/sounds/sf3/default-GM.sf3 2>/dev/null ||
            readlink -f /usr/share/sounds/sf2/default-GM.sf2)
echo "SoundFont: $SOUNDFONT"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Prints "cpu_seconds peak_rss_kb" from a /usr/bin/time -v log.
cost() {
    awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
                END {printf "%.2f %d\n", u + s, m}' "$1"
}
audio_seconds() {
    python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / w.getframerate())' "$1"
}

/usr/bin/time -v "$BENCH" render "$WORK/dense.mid" "$WORK/ours.wav" >/dev/null 2>"$WORK/ours.time"
/usr/bin/time -v fluidsynth -ni -F "$WORK/theirs.wav" "$SOUNDFONT" "$WORK/dense.mid" \
    >/dev/null 2>"$WORK/theirs.time"
read -r OURS_CPU OURS_RSS < <(cost "$WORK/ours.time")
read -r THEIRS_CPU THEIRS_RSS < <(cost "$WORK/theirs.time")
OURS_AUDIO=$(audio_seconds "$WORK/ours.wav")
THEIRS_AUDIO=$(audio_seconds "$WORK/theirs.wav")
python3 - "$OURS_CPU" "$OURS_AUDIO" "$OURS_RSS" "$THEIRS_CPU" "$THEIRS_AUDIO" "$THEIRS_RSS" <<'PY'
import sys
oc, oa, om, tc, ta, tm = map(float, sys.argv[1:])
print(f"offline render, engine:      cpu {oc:.2f} s for {oa:.1f} s audio = {oc / oa * 1000:.1f} ms/s, peak RSS {om / 1024:.1f} MiB")
print(f"offline render, fluidsynth:  cpu {tc:.2f} s for {ta:.1f} s audio = {tc / ta * 1000:.1f} ms/s, peak RSS {tm / 1024:.1f} MiB")
print(f"ratio cpu per audio second (engine/fluidsynth): {(oc / oa) / (tc / ta):.2f}")
print(f"ratio peak RSS (engine/fluidsynth):             {om / tm:.2f}")
PY

# Real-time figures on SDL's dummy driver, which pulls buffers on a timer like a sound card.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
echo "SDL audio driver: $SDL_AUDIODRIVER"
echo "dense file (about 30 presets, all read from disk at open):"
"$BENCH" latency "$WORK/dense.mid"
echo "small file (one instrument and the drum kit):"
"$BENCH" latency fuzz/corpus/media/tune.mid | head -1
python3 - "$WORK" <<'PY'
import struct, sys, wave
for name in ("a", "b"):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
        w.writeframes(struct.pack("<h", 8000) * 2 * 44100)
PY
QT_QPA_PLATFORM=offscreen "$BENCH" gap "$WORK/a.wav" "$WORK/b.wav"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
