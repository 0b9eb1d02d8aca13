#!/usr/bin/env bash
# Runs every fuzz target for MINUTES minutes each (default 10), one after another, at low
# priority, under AddressSanitizer and UndefinedBehaviorSanitizer: the run before a release. The
# test suite runs each for a few seconds only. What a target finds is written as crash-*, leak-*,
# timeout-* or oom-* under build-fuzz/findings/<target>/; new inputs go to the build tree's scratch
# corpus, the checked-in seeds stay as they are.
# Usage: scripts/fuzz.sh [MINUTES] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
MINUTES="${1:-10}"
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    TARGETS=(media_open_fuzz ini_fuzz commandline_fuzz outside_names_fuzz texts_fuzz)
fi
BUILD_DIR=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTUNELET_WERROR=ON -DTUNELET_SANITIZE=ON -DTUNELET_FUZZ=ON \
    -DTUNELET_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target "${TARGETS[@]}" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
status=0
for target in "${TARGETS[@]}"; do
    # The run's longest input and seeds, as the test suite gives them.
    line=$(ctest --test-dir "$BUILD_DIR" -N -V -R "^${target}\$" 2>/dev/null | grep -- "-max_len=" || true)
    max_len=$(sed -n 's/.*-max_len=\([0-9]*\).*/\1/p' <<<"$line")
    hang=$(sed -n 's/.*-timeout=\([0-9]*\).*/\1/p' <<<"$line")
    seeds=$(awk '{print $NF}' <<<"$line" | tr -d '"')
    scratch=$(awk '{print $(NF-1)}' <<<"$line" | tr -d '"')
    findings="$BUILD_DIR/findings/$target"
    mkdir -p "$findings" "$scratch"
    echo "== $target: $MINUTES min"
    if ! nice -n 19 "$BUILD_DIR/fuzz/$target" -max_total_time=$((MINUTES * 60)) \
        -rss_limit_mb=2048 -timeout="$hang" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$findings/" "$scratch" "$seeds"; then
        echo "== $target found something: see $findings" >&2
        status=1
    fi
done
exit $status
