#!/usr/bin/env bash
# Export against the fluidsynth CLI, side by side in one run (the machine is shared, so the two
# sides alternate). Not a test: nothing fails on a figure.
#   CPU:  CPU seconds per second of audio written, `tunelet --export --jobs 1` against
#         `fluidsynth -ni -F` on the same file and SoundFont, both writing FLAC (goal <= 1.0x).
#   wall: a folder of 20 three-minute songs exported in one command with --jobs equal to the
#         cores, against 20 fluidsynth runs started at once (goal <= 1.0x); then with --jobs 20,
#         one thread for each file as fluidsynth has a process for each. The CPU time of all
#         threads or runs beside it.
# Usage: bench/export_bench.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target tunelet --parallel 2 >/dev/null
TUNELET="$BUILD_DIR/tunelet"
export QT_QPA_PLATFORM=offscreen
unset TUNELET_SOUNDFONT

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SOUNDFONT=$(readlink -f /usr/share/sounds/sf3/default-GM.sf3 2>/dev/null ||
            readlink -f /usr/share/sounds/sf2/default-GM.sf2)
CORES=$(nproc)
python3 bench/make_dense_midi.py "$WORK/dense.mid" 2>/dev/null
python3 bench/make_song_midi.py "$WORK/song.mid" 90
echo "SoundFont: $SOUNDFONT; cores: $CORES; load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Prints "cpu_seconds" from a /usr/bin/time -v log.
cpu() {
    awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f\n", u + s}' "$1"
}
# Seconds of audio in a sound file, read by libsndfile.
audio_seconds() {
    python3 - "$1" <<'PY'
import ctypes, sys
class Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]
lib = ctypes.CDLL("libsndfile.so.1")
lib.sf_open.restype = ctypes.c_void_p
info = Info()
handle = lib.sf_open(sys.argv[1].encode(), 0x10, ctypes.byref(info))
lib.sf_close(ctypes.c_void_p(handle))
print(info.frames / info.samplerate)
PY
}

echo
echo "== CPU per audio second, one file at a time: ours against fluidsynth -ni -F, both to FLAC"
for f in song dense; do
    for round in 1 2 3; do
        rm -rf "$WORK/ours" "$WORK/theirs.flac"
        /usr/bin/time -v "$TUNELET" --export "$WORK/ours" --jobs 1 "$WORK/$f.mid" \
            >/dev/null 2>"$WORK/ours.time"
        /usr/bin/time -v fluidsynth -ni -F "$WORK/theirs.flac" "$SOUNDFONT" "$WORK/$f.mid" \
            >/dev/null 2>"$WORK/theirs.time"
        python3 - "$f" "$round" "$(cpu "$WORK/ours.time")" "$(audio_seconds "$WORK/ours/$f.flac")" \
            "$(cpu "$WORK/theirs.time")" "$(audio_seconds "$WORK/theirs.flac")" <<'PY'
import sys
name, rnd = sys.argv[1:3]
oc, oa, tc, ta = map(float, sys.argv[3:])
print(f"{name} #{rnd}: ours {oc:.2f} s cpu / {oa:.1f} s audio = {oc / oa * 1000:.1f} ms/s | "
      f"fluidsynth {tc:.2f} s / {ta:.1f} s = {tc / ta * 1000:.1f} ms/s | ratio {(oc / oa) / (tc / ta):.2f}")
PY
    done
done

echo
echo "== Wall time of 20 three-minute songs: one export with --jobs $CORES against 20 fluidsynth runs at once"
mkdir -p "$WORK/songs"
for i in $(seq -w 1 20); do
    python3 bench/make_song_midi.py "$WORK/songs/song$i.mid" $((80 + 10#$i))
done
# Wall time and the CPU time of all the process's threads or of all the runs, from /usr/bin/time.
wall_cpu() {
    awk -F': ' '/Elapsed/ {n = split($2, t, ":"); w = t[n] + (n > 1 ? 60 * t[n - 1] : 0)}
                /User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f %.2f\n", w, u + s}' "$1"
}
ours_batch() {
    rm -rf "$WORK/ours"
    /usr/bin/time -v "$TUNELET" --export "$WORK/ours" --jobs "$1" "$WORK"/songs/*.mid \
        >/dev/null 2>"$WORK/ours.time"
}
theirs_batch() {
    rm -rf "$WORK/theirs" && mkdir -p "$WORK/theirs"
    /usr/bin/time -v bash -c '
        for song in "$1"/songs/*.mid; do
            fluidsynth -ni -F "$1/theirs/$(basename "$song" .mid).flac" "$2" "$song" >/dev/null 2>&1 &
        done
        wait' batch "$WORK" "$SOUNDFONT" 2>"$WORK/theirs.time"
}
# The side that runs first alternates: the load of the machine's other users drifts.
round=0
for jobs in "$CORES" "$CORES" "$CORES" "$CORES" 20 20; do
    round=$((round + 1))
    if ((round % 2)); then ours_batch "$jobs"; theirs_batch; else theirs_batch; ours_batch "$jobs"; fi
    read -r OW OC < <(wall_cpu "$WORK/ours.time")
    read -r TW TC < <(wall_cpu "$WORK/theirs.time")
    python3 -c "print(f'--jobs $jobs: ours {$OW:.2f} s ({$OC:.1f} s cpu), 20 fluidsynth {$TW:.2f} s ({$TC:.1f} s cpu), wall ratio {$OW / $TW:.2f}, cpu ratio {$OC / $TC:.2f}')"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
