#!/usr/bin/env bash
# Installs what the player needs to build and run, builds the program alone in build-run/ and
# starts it. Arguments go to the player: files to list and play.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
install_packages "${RUN_PACKAGES[@]}" "${BUILD_PACKAGES[@]}"

if [[ ! -f $root/build-run/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$root/build-run" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTUNELET_TESTS=OFF -DTUNELET_BENCH=OFF >/dev/null
fi
# The program brings its audio module with it; nothing else is built.
cmake --build "$root/build-run" --target tunelet
exec "$root/build-run/tunelet" "$@"
