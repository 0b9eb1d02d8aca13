#!/usr/bin/env bash
# Times the Find command's scan (walk + MIDI pass + WAV pass, no window) against find(1) on a
# generated tree of about 20,000 folders and 200,000 files, on a warm cache, and checks that
# both found the same files.
# Usage: bench/scan_bench.sh [build-dir] [runs] [tree]   (tree as for find_bench.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
RUNS="${2:-7}"
cmake --build "$BUILD_DIR" --target scan_bench --parallel 2 >/dev/null
SCAN="$BUILD_DIR/bench/scan_bench"

WORK=$(mktemp -d /tmp/tunelet-scan-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
source bench/tree_common.sh
prepare_root "${3:-library}"
# Milliseconds of wall time of one run of the given command, output discarded.
time_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# Warm the cache, then alternate the contenders so that load from elsewhere hits both alike.
run_find >/dev/null
"$SCAN" "$ROOT" >/dev/null 2>&1
ours=() theirs=() uncached=()
for ((i = 0; i < RUNS; i++)); do
    ours+=("$(time_ms "$SCAN" "$ROOT")")
    theirs+=("$(time_ms run_find)")
    uncached+=("$(time_ms "$SCAN" "$ROOT" --uncached)")
done
echo "scan (cached) ms:   ${ours[*]}"
echo "find ms:            ${theirs[*]}"
echo "scan (uncached) ms: ${uncached[*]}"
m_ours=$(printf '%s\n' "${ours[@]}" | median)
m_theirs=$(printf '%s\n' "${theirs[@]}" | median)
m_uncached=$(printf '%s\n' "${uncached[@]}" | median)
echo "median: scan $m_ours ms, find $m_theirs ms, uncached scan $m_uncached ms"
awk -v a="$m_ours" -v b="$m_theirs" -v c="$m_uncached" \
    'BEGIN { printf "ratio scan/find: %.2f; uncached/find: %.2f\n", a / b, c / b }'

"$SCAN" "$ROOT" 2>/dev/null >"$WORK/ours"
check_same_files "$WORK/ours" scan "$(mountpoint -q "$ROOT" && echo live)"
