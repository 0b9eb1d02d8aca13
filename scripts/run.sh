#!/usr/bin/env bash
# Sets everything up, then starts the player.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/tunelet
