#!/usr/bin/env bash
# Builds the Debian package (a release build in build-deb/, packed by CPack with the runtime
# libraries found by dpkg-shlibdeps) and prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --package
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --workflow --preset deb >&2
ls -t build-deb/tankbattle_*.deb | head -n 1
