#!/usr/bin/env python3
"""Who ran a fight's instructions, from callgrind files of bench_fight.

    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=m3.out \
        build/bench/fight/bench_fight --benchmark_filter='Fight/3/'
    bench/fight/fight_shares.py m3.out

Prints, per file: the total, the program binary's share (what is inlined into it from headers
included), and that share split by where the lines come from: this repository's sources, glm, the
standard library's templates, Bullet's headers, other system headers; then Detour, Bullet and the
C/C++ runtime libraries."""
import collections
import re
import subprocess
import sys


def split(path):
    out = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", "--auto=no", path],
                         capture_output=True, text=True, check=True).stdout
    shares, total = collections.Counter(), 0
    for line in out.splitlines():
        m = re.match(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+(\S.*)$", line)
        if not m or "PROGRAM TOTALS" in line:
            continue
        n = int(m.group(1).replace(",", ""))
        rest = m.group(2)
        o = re.search(r"\[([^\]]+)\]\s*$", rest)
        obj = o.group(1) if o else ""
        source = rest.split(":", 1)[0]
        total += n
        if obj and "bench_fight" not in obj:  # a shared library
            key = ("Detour" if "Detour" in obj else
                   "Bullet" if "Bullet" in obj or "LinearMath" in obj else "runtime libraries")
        elif source.startswith("/usr/include/glm"):
            key = "binary: glm"
        elif source.startswith("/usr/include/c++"):
            key = "binary: standard library templates"
        elif source.startswith("/usr/include/bullet"):
            key = "binary: Bullet headers"
        elif source.startswith("/usr/include") or source.startswith("./"):
            key = "binary: other system headers"
        else:
            key = "binary: our sources"
        shares[key] += n
    return shares, total


for path in sys.argv[1:]:
    shares, total = split(path)
    binary = sum(v for k, v in shares.items() if k.startswith("binary"))
    print(f"{path}: {total / 1e6:.0f} M instructions, binary {100 * binary / total:.1f} %")
    for key, value in shares.most_common():
        print(f"  {key:40s} {100 * value / total:5.1f} %")
