#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any are missing.
# Usage: tools/install-deps.sh [--test | --package]   (--test adds what only the test suite needs,
# --package what building the Debian package needs; the suite builds one, so --test has that too)
set -euo pipefail

packages=(cmake g++ pkg-config libsdl2-dev libbullet-dev librecast-dev libglm-dev nlohmann-json3-dev
          libstb-dev libepoxy-dev libfmt-dev fonts-dejavu-core fonts-wqy-microhei libgl1-mesa-dri)
package_tools=(dpkg-dev file) # cpack -G DEB: dpkg-shlibdeps, and file to find the programs
if [[ "${1:-}" == "--test" ]]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev mono-mcs mono-runtime python3
             clang libclang-rt-14-dev
             "${package_tools[@]}" desktop-file-utils appstream)
elif [[ "${1:-}" == "--package" ]]; then
  packages+=("${package_tools[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
