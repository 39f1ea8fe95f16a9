#!/usr/bin/env bash
# The save-file interoperability test: our NRBF reader and writer against the real .NET serializer
# (Mono's BinaryFormatter, driving oracle.exe), in both directions.
#   run_interop.sh TOOL MONO ORACLE WORKDIR FIXTURES [COUNT] [SEED]
set -euo pipefail
tool=$1 mono=$2 oracle=$3 work=$4 fixtures=$5 count=${6:-300} seed=${7:-20240601}

rm -rf "$work"
mkdir -p "$work/mono" "$work/ours" "$work/fixtures"

echo "== Mono writes, we read: hand-made and $count random profiles"
"$mono" "$oracle" write "$work/mono" "$count" "$seed"
"$tool" check-mono "$work/mono"

echo "== We write, Mono reads and writes again: hand-made and $count random profiles"
"$tool" write "$work/ours" "$count" "$seed"
"$mono" "$oracle" read "$work/ours"
"$tool" check-ours "$work/ours"

echo "== The fixtures: Mono and we read the same profile; Mono writes them again unchanged"
cp "$fixtures"/*.bin "$work/fixtures/"
chmod u+w "$work/fixtures"/*.bin
"$tool" json "$work/fixtures"
"$mono" "$oracle" read "$work/fixtures"
"$tool" check-ours "$work/fixtures"
"$tool" check-mono "$work/fixtures"
echo "interop: all passed"
