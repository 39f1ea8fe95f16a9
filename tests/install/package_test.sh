#!/usr/bin/env bash
# The Debian package as a player gets it: built by tools/build-deb.sh, unpacked into a fresh root,
# its metadata, desktop entry, AppStream file and icons checked, then the installed game started
# headless from another working folder: the autopilot plays mission 1 and the save lands in the XDG
# data folder. Usage: tests/install/package_test.sh [PACKAGE.deb]   (default: build one)
set -uo pipefail
cd "$(dirname "$0")/../.."

passed=0
failed=0
check() { # check "what" command...: the command's output is shown only when it fails
    local what="$1" output; shift
    if output=$("$@" 2>&1); then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what" >&2
        [[ -n "$output" ]] && echo "$output" >&2
    fi
}
finish() {
    echo "install: $passed passed, $failed failed"
    [[ $failed -eq 0 ]] && exit 0
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tb-install-test-$$-XXXXXX")
trap 'rm -rf "$work"' EXIT
deb="${1:-}"
if [[ -z "$deb" ]]; then
    if ! deb=$(tools/build-deb.sh 2>"$work/build.log"); then
        tail -n 40 "$work/build.log" >&2
        failed=1; echo "FAILED: tools/build-deb.sh" >&2; finish
    fi
fi
root="$work/root"
dpkg-deb -x "$deb" "$root" || { failed=1; echo "FAILED: dpkg-deb -x $deb" >&2; finish; }
control=$(dpkg-deb -f "$deb")
prefix="$root/usr"
game="$prefix/bin/tankbattle"

# Package metadata: the libraries the program links, found by dpkg-shlibdeps, and what it loads.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libc6 libstdc++6 libsdl2-2.0-0 libbullet librecast1 libepoxy0 libfmt libgl1 libegl1 fonts-dejavu-core fonts-wqy-microhei; do
    check "Depends names $dep ($depends)" grep -q "\b$dep" <<<"$depends"
done
check "Section games" grep -qx "Section: games" <<<"$control"

# Installed layout.
check "program in bin/" test -x "$game"
check "assets under share/tankbattle/" test -f "$prefix/share/tankbattle/Data/MapList.json"
desktops=("$prefix"/share/applications/*.desktop)
metainfos=("$prefix"/share/metainfo/*.metainfo.xml)
check "one desktop entry" test ${#desktops[@]} -eq 1 -a -f "${desktops[0]}"
check "one AppStream file" test ${#metainfos[@]} -eq 1 -a -f "${metainfos[0]}"
desktop="${desktops[0]}"
metainfo="${metainfos[0]}"
check "desktop-file-validate" desktop-file-validate "$desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$metainfo"
check "the menu entry starts the game without arguments" grep -qx "Exec=tankbattle" "$desktop"
app_id=$(basename "$desktop" .desktop)
check "AppStream id is the desktop entry's" grep -q "<id>$app_id</id>" "$metainfo"
check "AppStream has a screenshot" grep -q "<screenshot type=\"default\">" "$metainfo"
check "desktop icon is the app id" grep -qx "Icon=$app_id" "$desktop"
for size in 16 24 32 48 64 128 256 512; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    check "icon ${size}x${size}" grep -q "PNG image data, $size x $size, 8-bit/color RGBA" <<<"$(file -b "$icon" 2>&1)"
done

# The installed game, from an unrelated working folder, with a fresh home and XDG data folder.
mkdir -p "$work/cwd" "$work/home" "$work/xdg-data"
run_game() {
    (cd "$work/cwd" && env -u TANKBATTLE_ASSETS HOME="$work/home" XDG_DATA_HOME="$work/xdg-data" SDL_AUDIODRIVER=dummy \
        "$game" "$@")
}
log="$work/game.log"
check "the installed game plays mission 1" run_game --headless --mission 1 --autopilot --seconds 200 --log "$log"
check "it read the installed assets" grep -qx "assets: $prefix/share/tankbattle, data: $work/xdg-data/tankbattle" "$log"
check "the autopilot won" grep -q "WINS THE ROUND!" "$log"
check "no error logged" bash -c '! grep -q "^ERROR: " "$1"' _ "$log"
check "save file in \$XDG_DATA_HOME/tankbattle" test -s "$work/xdg-data/tankbattle/Data/data.bin"
check "the mission's navigation mesh came with the game (none baked into the data folder)" \
    test ! -e "$work/xdg-data/tankbattle/navcache"
check "nothing written in the working folder" test -z "$(ls -A "$work/cwd")"
check "nothing written under ~/.local/share" test ! -e "$work/home/.local/share/tankbattle"
profile=$(run_game profile show)
check "the save records the win (mission 2 unlocked): $profile" \
    grep -Pzq '"currentMissionIndex": 1,[\s\S]*"unlockedMapList": \[\s*1\s*\][\s\S]*"0": \{\s*"0": true' <<<"$profile"

# `cmake --install` of the package's build folder into another prefix: the same program finds the
# assets there.
build_dir="$(dirname "$deb")"
other="$work/opt/games/tank battle"
check "cmake --install --prefix" cmake --install "$build_dir" --prefix "$other"
check "the game installed there starts" bash -c 'cd "$1" && HOME="$2" XDG_DATA_HOME="$2" SDL_AUDIODRIVER=dummy \
    "$3/bin/tankbattle" --headless --mission 1 --frames 30 --log "$4" && grep -qx "assets: $3/share/tankbattle, data: $2/tankbattle" "$4"' \
    _ "$work/cwd" "$work/home3" "$other" "$work/other.log"

# TANKBATTLE_ASSETS still overrides the installed assets.
check "TANKBATTLE_ASSETS overrides" bash -c '! (cd "$1" && TANKBATTLE_ASSETS="$2" HOME="$3" XDG_DATA_HOME="$3" \
    "$4" --headless --mission 1 --frames 1 --log "$5") && grep -qx "assets: $2, data: $3/tankbattle" "$5"' \
    _ "$work/cwd" "$work/no-assets" "$work/home2" "$game" "$work/override.log"

finish
