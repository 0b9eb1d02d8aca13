#!/usr/bin/env bash
# Sets everything up, then runs the whole test suite: a normal build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), which also runs the fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

scripts/setup.sh build
(cd build && ctest --output-on-failure --timeout 900)

CC=clang CXX=clang++ scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTUNELET_SANITIZE=ON \
    -DTUNELET_FUZZ=ON -DTUNELET_BENCH=OFF
(cd build-asan && ctest --output-on-failure --timeout 1800)
