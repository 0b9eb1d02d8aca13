#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tunelet need (only those missing), then
# configures with warnings as errors and builds everything.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages "${RUN_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

BUILD_DIR="${1:-build}"
shift || true
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUNELET_WERROR=ON "$@" \
    >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
