#!/usr/bin/env bash
# The media engine's benchmarks, printing raw figures and ratios measured side by side in one
# run (the machine is shared, so the two sides alternate). Not a test: nothing fails on a figure.
#   UI stall:  the longest position() call, from a 500 ms timer on the UI thread as the window's,
#              while each file plays on SDL's dummy driver (a sound card's pace).
#   CPU, RSS:  offline renders against `fluidsynth -ni -F` on the same files and SoundFont.
#   first play: play() to the first audible frame of the dense file, 1 s after start.
#   level:     integrated loudness and true peak (libebur128) of our offline renders, beside
#              fluidsynth's own render of the same files, of an ordinary GM song besides the
#              files above, and of a full-scale low-rate WAV.
#   quiet:     context switches of the whole process 3 to 8 s after a WAV and a MIDI file end,
#              then the next play() to its first audible frame, the stream closed meanwhile.
# Files: the dense three-minute GM file, a 200,000-note burst at tick 0, 65,535 tracks, and a
# "black MIDI" stretch of 100 notes per millisecond.
# Usage: bench/media_bench.sh [build-dir] [baseline-dir]
#   baseline-dir: a media_bench and its libtunelet_audio.so built from another commit; its
#   figures are measured beside ours.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
BASELINE="${2:-}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target media_bench --parallel 2 >/dev/null
BENCH="$BUILD_DIR/bench/media_bench"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" QT_QPA_PLATFORM=offscreen

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
python3 bench/make_dense_midi.py "$WORK/dense.mid" 2>/dev/null
for kind in burst tracks black; do
    python3 bench/make_heavy_midi.py "$kind" "$WORK/$kind.mid"
done
FILES=(dense burst tracks black)
SOUNDFONT=$(readlink -f /usr/share/sounds/sf3/default-GM.sf3 2>/dev/null ||
            readlink -f /usr/share/sounds/sf2/default-GM.sf2)
echo "SoundFont: $SOUNDFONT; SDL audio driver: $SDL_AUDIODRIVER"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== UI stall: longest position() while playing (at most 40 s of each file)"
for f in "${FILES[@]}"; do
    echo "$f: ours     $("$BENCH" stall "$WORK/$f.mid" 40 2>/dev/null)"
    if [[ -n "$BASELINE" ]]; then
        echo "$f: baseline $(timeout 300 "$BASELINE/media_bench" stall "$WORK/$f.mid" 40 2>/dev/null)"
    fi
done

# Prints "cpu_seconds peak_rss_kb" from a /usr/bin/time -v log.
cost() {
    awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
                END {printf "%.2f %d\n", u + s, m}' "$1"
}
# Seconds of audio in a WAV, PCM or float (which Python's wave module does not read).
audio_seconds() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, rate, frame_bytes, size = 12, 0, 0, 0
while pos + 8 <= len(data):
    kind, length = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if kind == b"fmt ":
        channels, rate = struct.unpack("<HI", data[pos + 10:pos + 16])
        frame_bytes = channels * struct.unpack("<H", data[pos + 22:pos + 24])[0] // 8
    elif kind == b"data":
        size = min(length, len(data) - pos - 8)
    pos += 8 + length + (length & 1)
print(size / frame_bytes / rate)
PY
}

echo
echo "== CPU per audio second and peak RSS: offline render, ours against fluidsynth -ni -F"
for f in "${FILES[@]}"; do
    rounds=1
    [[ $f == dense ]] && rounds=3
    for round in $(seq "$rounds"); do
        /usr/bin/time -v "$BENCH" render "$WORK/$f.mid" "$WORK/ours.wav" >/dev/null 2>"$WORK/ours.time"
        /usr/bin/time -v fluidsynth -ni -F "$WORK/theirs.wav" "$SOUNDFONT" "$WORK/$f.mid" \
            >/dev/null 2>"$WORK/theirs.time"
        read -r OC OM < <(cost "$WORK/ours.time")
        read -r TC TM < <(cost "$WORK/theirs.time")
        python3 - "$f" "$round" "$OC" "$(audio_seconds "$WORK/ours.wav")" "$OM" "$TC" \
            "$(audio_seconds "$WORK/theirs.wav")" "$TM" <<'PY'
import sys
name, rnd = sys.argv[1:3]
oc, oa, om, tc, ta, tm = map(float, sys.argv[3:])
print(f"{name} #{rnd}: ours {oc:.2f} s cpu / {oa:.1f} s audio = {oc / oa * 1000:.0f} ms/s, "
      f"{om / 1024:.0f} MiB | fluidsynth {tc:.2f} s / {ta:.1f} s = {tc / ta * 1000:.0f} ms/s, "
      f"{tm / 1024:.0f} MiB | ratio cpu/s {(oc / oa) / (tc / ta):.2f}, rss {om / tm:.2f}")
PY
    done
done

echo
echo "== Level: integrated loudness and true peak (goal: -16 +/- 2 LUFS on a GM song; <= -1 dBTP)"
echo "   song: an ordinary three-minute GM song (make_song_midi.py); fluidsynth at its own gain"
# A full-scale square wave at 11,744 Hz: its conversion to the output rate overshoots.
python3 - "$WORK/square.wav" <<'PY'
import struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(11744)
    w.writeframes(b"".join(struct.pack("<hh", v, v)
                           for v in ([32767] * 20 + [-32768] * 20) * (11744 * 5 // 40)))
PY
python3 bench/make_song_midi.py "$WORK/song.mid" 90
for f in song "${FILES[@]}"; do
    "$BENCH" render "$WORK/$f.mid" "$WORK/ours.wav" >/dev/null
    fluidsynth -ni -F "$WORK/theirs.wav" -O float "$SOUNDFONT" "$WORK/$f.mid" >/dev/null 2>&1
    echo "$f: ours       $("$BENCH" measure "$WORK/ours.wav")"
    echo "$f: fluidsynth $("$BENCH" measure "$WORK/theirs.wav")"
done
"$BENCH" render "$WORK/square.wav" "$WORK/ours.wav" >/dev/null
echo "square 11744 Hz: file $("$BENCH" measure "$WORK/square.wav")"
echo "square 11744 Hz: ours $("$BENCH" measure "$WORK/ours.wav")"

echo
echo "== Quiet when stopped: wake-ups of the whole process 3 to 8 s after the end (goal <= 1/s),"
echo "   then the first play with the stream closed before (goal <= 50 ms)"
python3 - "$WORK/short.wav" <<'PY'
import struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(struct.pack("<h", 8000) * 2 * 22050)
PY
for f in "$WORK/short.wav" fuzz/corpus/media/tune.mid; do
    echo "$(basename "$f"): $("$BENCH" quiet "$f")"
done

echo
echo "== First MIDI play: the dense file, 1 s after start"
for round in 1 2 3; do
    echo "selected first (as Find and Open leave it): $("$BENCH" latency "$WORK/dense.mid" prepare 2>/dev/null | head -1)"
    echo "not selected first:                         $("$BENCH" latency "$WORK/dense.mid" 2>/dev/null | head -1)"
    if [[ -n "$BASELINE" ]]; then
        echo "baseline:                                   $("$BASELINE/media_bench" latency "$WORK/dense.mid" 2>/dev/null | head -1)"
    fi
done
echo "small file (one instrument and the drum kit): $("$BENCH" latency fuzz/corpus/media/tune.mid | head -1)"

echo
echo "== Gap between two WAV tracks chained on the notice"
python3 - "$WORK" <<'PY'
import struct, sys, wave
for name in ("a", "b"):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
        w.writeframes(struct.pack("<h", 8000) * 2 * 44100)
PY
"$BENCH" gap "$WORK/a.wav" "$WORK/b.wav"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
