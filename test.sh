#!/usr/bin/env bash
# Builds everything and runs all tests. TB_PRESET picks the build (default, ci, asan).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --test
preset="${TB_PRESET:-default}"
cmake --preset "$preset" -DTB_BUILD_TESTS=ON -DTB_BUILD_BENCH=ON >/dev/null
case "$preset" in default) dir=build;; *) dir="build-$preset";; esac
cmake --build "$dir" -j "$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
