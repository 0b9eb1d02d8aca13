#!/usr/bin/env bash
# Start-up to the first painted main window and peak memory: the player against a bare Qt
# Widgets program with the same controls, alternating runs in one go, offscreen and under Xvfb.
# Usage: bench/startup_bench.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
RUNS="${2:-21}"
cmake --build "$BUILD" --target startup_tunelet startup_bare >/dev/null

measure() {  # prints "ms_to_first_paint peak_kb" for one run of $1
    TUNELET_BENCH_T0=$(date +%s%N) "$1" 2>/dev/null
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

run_set() {  # $1: label
    local t=() b=() tm=() bm=()
    for _ in $(seq "$RUNS"); do
        read -r w m < <(measure "$BUILD/bench/startup_tunelet"); t+=("$w"); tm+=("$m")
        read -r w m < <(measure "$BUILD/bench/startup_bare"); b+=("$w"); bm+=("$m")
    done
    local tw bw tp bp
    tw=$(printf '%s\n' "${t[@]}" | median); bw=$(printf '%s\n' "${b[@]}" | median)
    tp=$(printf '%s\n' "${tm[@]}" | median); bp=$(printf '%s\n' "${bm[@]}" | median)
    awk -v l="$1" -v tw="$tw" -v bw="$bw" -v tp="$tp" -v bp="$bp" 'BEGIN {
        printf "%-10s tunelet %6.1f ms %6.1f MB | bare %6.1f ms %6.1f MB | ratio time %.2f, memory %.2f\n",
            l, tw, tp / 1024, bw, bp / 1024, tw / bw, tp / bp }'
}

QT_QPA_PLATFORM=offscreen run_set offscreen

if command -v Xvfb >/dev/null; then
    Xvfb :57 -screen 0 1024x768x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb' EXIT
    sleep 1
    DISPLAY=:57 QT_QPA_PLATFORM=xcb run_set xvfb
fi
