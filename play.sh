#!/usr/bin/env bash
# Builds the game and starts it in a window. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset default -DTB_BUILD_TESTS=OFF -DTB_BUILD_BENCH=OFF >/dev/null
cmake --build build --target tankbattle -j "$(nproc)"
exec build/tankbattle "$@"
