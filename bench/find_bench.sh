#!/usr/bin/env bash
# Times the Find command end to end in the real main window (offscreen, the closing pause
# skipped) against find(1), alternating runs, then checks that both found the same files apart
# from those the command leaves out on purpose, and reports the window's memory.
# Two figures for the window: the whole process (Qt start-up and window included) and the click
# alone, as the window measures it; the ratio that counts is the click's.
#
# Usage: bench/find_bench.sh [build-dir] [runs] [tree]
#   tree: "library" (the default) or "deep", shapes of make_tree.py generated for the run, with
#         the percent of MIDI and WAV files after a colon if wanted ("deep:10"); or a folder
#         scanned as it is, such as / for this machine's root volume.
# With COLD=1 every run starts with the caches dropped (root only).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
RUNS="${2:-7}"
cmake --build "$BUILD_DIR" --target find_bench --parallel 2 >/dev/null
BENCH="$BUILD_DIR/bench/find_bench"
export QT_QPA_PLATFORM=offscreen

WORK=$(mktemp -d /tmp/tunelet-find-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
source bench/tree_common.sh
prepare_root "${3:-library}"
LIVE=""
if mountpoint -q "$ROOT"; then LIVE=live; fi

prepare_run() {
    if [[ "${COLD:-0}" == 1 ]]; then
        drop_caches || { echo "cannot drop the caches here" >&2; exit 1; }
    fi
}

if [[ "${COLD:-0}" != 1 ]]; then
    run_find >/dev/null
    "$BENCH" "$ROOT" >/dev/null 2>&1
fi
window=() click=() theirs=()
for ((i = 0; i < RUNS; i++)); do
    prepare_run
    start=$(now_ns)
    "$BENCH" "$ROOT" >/dev/null 2>"$WORK/stderr"
    end=$(now_ns)
    window+=("$(((end - start) / 1000000))")
    click+=("$(sed -n 's/^window find: [0-9]* files, \([0-9.]*\) ms.*/\1/p' "$WORK/stderr")")
    prepare_run
    start=$(now_ns)
    run_find >/dev/null
    end=$(now_ns)
    theirs+=("$(((end - start) / 1000000))")
done
echo "load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window process ms: ${window[*]}"
echo "click alone ms:    ${click[*]}"
echo "find ms:           ${theirs[*]}"
m_window=$(printf '%s\n' "${window[@]}" | median)
m_click=$(printf '%s\n' "${click[@]}" | median)
m_theirs=$(printf '%s\n' "${theirs[@]}" | median)
echo "median: window process $m_window ms, click $m_click ms, find $m_theirs ms"
awk -v a="$m_window" -v c="$m_click" -v b="$m_theirs" \
    'BEGIN { printf "ratio window process/find: %.2f; click/find: %.2f\n", a / b, c / b }'

"$BENCH" "$ROOT" 2>"$WORK/stderr" >"$WORK/ours"
grep '^memory:' "$WORK/stderr"
check_same_files "$WORK/ours" window "$LIVE"
