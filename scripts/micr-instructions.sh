#!/usr/bin/env bash
# Instructions per document of the magnetic decoders, counted by callgrind
# over exactly one decode each: a figure that does not move with the
# machine's load. Needs valgrind and the release build (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/release/bin/bench_micr
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {  # what bench_micr --once decodes, the call whose instructions count
  valgrind --tool=callgrind --toggle-collect="$2" --callgrind-out-file="$out/cg" "$bench" --once="$1" >/dev/null 2>&1
  local total
  total=$(callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  printf '%-28s %10s instructions\n' "$3" "$total"
}
count own 'funcYDDecodeMICR*' "own decoder (E13B)"
count e13b 'MRVMICRDecode*' "second decoder, E13B"
count cmc7 'MRVMICRDecode*' "second decoder, CMC7"
count auto 'MRVMICRDecode*' "second decoder, automatic"
