#!/usr/bin/env bash
# Sets everything up, then runs the whole test suite: the format check, a normal build and the
# Debian package built from it and unpacked into a throw-away root, then a
# build under AddressSanitizer and UndefinedBehaviorSanitizer (clang), which also runs the fuzz
# target briefly, then the tests of the code with threads of its own under ThreadSanitizer
# (clang). From the normal build's tests on, clang-tidy runs beside them (scripts/tidy.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
source scripts/packages.sh
install_packages "${TEST_PACKAGES[@]}"

# Every C++ file as the root's .clang-format lays it out.
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

scripts/setup.sh build

# clang-tidy on every source file (scripts/tidy.sh), in the background from here on (the packages
# are in by now) and at the lowest priority: it needs no build, and takes the time the tests and
# builds below leave the cores. Its findings and status are taken at the end; any other step's
# failure stops it.
mkdir -p build-tidy
set -m  # a process group of its own, so that it can be stopped whole
nice -n 19 scripts/tidy.sh build-tidy </dev/null >build-tidy/tidy.log 2>&1 &
tidy_pid=$!
set +m
trap 'kill -- -"$tidy_pid" 2>/dev/null || true' EXIT

(cd build && ctest --output-on-failure --timeout 900)

# The Debian package, built with Debian's tools and unpacked into a throw-away root.
tests/package_test.sh "$(scripts/package.sh build/deb | tail -1)"

CC=clang CXX=clang++ scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTUNELET_SANITIZE=ON \
    -DTUNELET_FUZZ=ON -DTUNELET_BENCH=OFF
(cd build-asan && ctest --output-on-failure --timeout 1800)

# The audio, reader, preparer and relay threads against the window's: the media engine's tests
# (label "media"); the Find cache's helper threads: the directory search's tests (label
# "search"); a reader left stuck on a file system that stops answering, served by threads of the
# test's own: the stall test (label "stall"). The rest has no threads of its own.
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUNELET_WERROR=ON \
    -DTUNELET_TSAN=ON -DTUNELET_BENCH=OFF >/dev/null
cmake --build build-tsan --target media_tests search_tests windows_main_stall_test \
    windows_main_stuckfolder_test --parallel "$(nproc)"
(cd build-tsan && ctest --output-on-failure --timeout 1800 -L 'media|search|stall')

tidy_status=0
wait "$tidy_pid" || tidy_status=$?
trap - EXIT
cat build-tidy/tidy.log
exit "$tidy_status"
