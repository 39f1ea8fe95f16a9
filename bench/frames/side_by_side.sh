#!/usr/bin/env bash
# The game's frame times by quality level next to the reference GL program's, in the same minute
# and on the same cores (see bench/README.md, "Frames by quality level").
#   bench/frames/side_by_side.sh REFGL [GAME] [RUNS]
# REFGL: the reference program built from ../shared/tools/refgl (outside this tree).
# GAME: the game binary (default build/tankbattle). RUNS: rounds per row (default 2).
# Prints one line per run: size, level, start-up ms (first line of --frame-times), p50 and p99 of
# the frames after the first, peak RSS in MB, and the CPU milliseconds a frame over the whole run
# (user + system, the software rasteriser's threads included: it moves less with the machine's
# load than the wall clock does). Each run plays the same span of the mission's clock (the
# briefing, the round's start, the first shots), not a count of frames: a quicker level would
# otherwise see more of the cheap briefing. Env: CORES (default 0,1), SPAN (seconds, default 10).
set -euo pipefail
refgl=${1:?usage: side_by_side.sh REFGL [GAME] [RUNS]}
game=${2:-build/tankbattle}
runs=${3:-2}
cores=${CORES:-0,1}
span=${SPAN:-10}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/frames.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# p50 and p99 (linear between ranks) of the lines after the first two (start-up, first frame).
percentiles() {
    tail -n +3 "$1" | sort -g | awk '{v[NR] = $1} END {
        n = NR; if (n == 0) { print "- -"; exit }
        split("50 99", ps, " ");
        for (i = 1; i <= 2; i++) { k = (n - 1) * ps[i] / 100 + 1; f = int(k); c = f < n ? f + 1 : n;
            printf "%.1f%s", v[f] + (v[c] - v[f]) * (k - f), i == 1 ? " " : "\n" } }'
}

printf '%-9s %-7s %8s %6s %6s %6s %6s\n' size level start p50 p99 rss cpu/f
for size in 1280x720 854x480; do
    for run in $(seq "$runs"); do
        line=$(taskset -c "$cores" "$refgl" --boxes 56 --frames 300 --size "$size" 2>/dev/null)
        printf '%-9s %-7s %8s %6s %6s %6s %6s\n' "$size" refgl \
            "$(sed -E 's/.*"first_frame_ms": ([0-9.]+).*/\1/' <<<"$line")" \
            "$(sed -E 's/.*"p50_ms": ([0-9.]+).*/\1/' <<<"$line")" \
            "$(sed -E 's/.*"p99_ms": ([0-9.]+).*/\1/' <<<"$line")" - -
        for level in 1 2 3 4 5; do
            data="$tmp/data-$level"
            rm -rf "$data"
            /usr/bin/time -f '%M %U %S' -o "$tmp/rss" taskset -c "$cores" "$game" --data-dir "$data" --mission 1 --autopilot \
                --seconds "$span" --size "$size" --quality "$level" --frame-times "$tmp/times" >/dev/null 2>&1
            read -r p50 p99 < <(percentiles "$tmp/times")
            read -r rss cpu < <(awk -v n="$(wc -l <"$tmp/times")" '{print $1 / 1024, ($2 + $3) * 1000 / (n - 1)}' "$tmp/rss")
            printf '%-9s %-7s %8.1f %6s %6s %6.1f %6.2f\n' "$size" "$level" "$(head -1 "$tmp/times")" "$p50" "$p99" \
                "$rss" "$cpu"
        done
    done
done
