#!/usr/bin/env bash
# Runs clang-tidy, as the root's .clang-tidy says, on every source file the build compiles: the
# program, the audio module, the tests, the benchmarks and the fuzz targets, each file once (the
# sources built into more than one target are the same code there). Fails on any finding.
# Needs no build, only a configuration with clang and moc's output, which some tests include.
# Usage: scripts/tidy.sh [build-dir [regex]]   build-dir: a folder of its own, default build-tidy;
# regex: only the files whose path in the tree it matches (e.g. '^src/platform/'). TIDY_JOBS=N
# runs N files at once, default one a core.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

BUILD_DIR="${1:-build-tidy}"
only="${2:-}"
jobs="${TIDY_JOBS:-$(nproc)}"
SECONDS=0
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTUNELET_TESTS=ON -DTUNELET_BENCH=ON -DTUNELET_FUZZ=ON >/dev/null
# moc's output, by CMake's own step for each target: the targets' autogen targets would build
# the libraries they depend on first.
find "$BUILD_DIR" -name AutogenInfo.json -print0 |
    xargs -0 -r -n 1 -P "$jobs" sh -c 'cmake -E cmake_autogen "$0" Debug'
db="$BUILD_DIR/tidy"
rm -rf "$db"
mkdir -p "$db/failed"

# One entry a file of ours (none of the build folder's generated ones); the tests first, since
# they take longest and so none of them starts last.
python3 - "$BUILD_DIR/compile_commands.json" "$db" "$only" <<'EOF'
import json, os, re, sys

source, db, only = sys.argv[1:]
root = os.path.realpath(".") + os.sep
build = os.path.realpath(os.path.dirname(source)) + os.sep
kept = {}
for entry in json.load(open(source)):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if (path.startswith(root) and not path.startswith(build) and path not in kept
            and re.search(only, path[len(root):])):
        kept[path] = entry
json.dump(list(kept.values()), open(os.path.join(db, "compile_commands.json"), "w"), indent=1)
with open(os.path.join(db, "files"), "w") as files:
    for path in sorted(kept, key=lambda p: (not p.startswith(root + "tests" + os.sep), p)):
        files.write(path + "\0")
EOF
mapfile -d '' -t files <"$db/files"
((${#files[@]} > 0)) || { echo "tidy.sh: no source file to look at" >&2; exit 1; }

# Each file's findings go to a file of their own, so that files run at once do not mix theirs.
for i in "${!files[@]}"; do printf '%s\0%s\0' "$i" "${files[$i]}"; done |
    xargs -0 -n 2 -P "$jobs" sh -c '
        if ! out=$(clang-tidy -p "$0" --quiet --warnings-as-errors="*" "$2" 2>&1); then
            printf "%s\n" "$out" >"$0/failed/$1"
        fi' "$db"

failed=$(find "$db/failed" -type f | wc -l)
find "$db/failed" -type f -print0 | sort -zV | xargs -0 -r cat
echo "clang-tidy: ${#files[@]} files in ${SECONDS} s, $failed with findings"
((failed == 0))
