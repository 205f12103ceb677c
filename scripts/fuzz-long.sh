#!/usr/bin/env bash
# Long fuzzing, before a stop (CI fuzzes each target only over a fixed
# number of inputs): each fuzz target, or those named, for some minutes
# with libFuzzer's -fork, on its seeds (fuzz/seeds/<name>), its regression
# inputs (fuzz/regressions/<name>) and a corpus of its own kept between
# runs in build/fuzz-long/<name>/corpus. What a target finds (crash-*,
# leak-*, timeout-*, oom-*) is left in build/fuzz-long/<name>/: make each
# finding a file of fuzz/regressions/<name>/ and a unit test, then mend it.
#
#   scripts/fuzz-long.sh [-m minutes] [-f forks] [-p parallel] [target...]
#
#   -m  minutes per target (10)
#   -f  fork jobs per target (2)
#   -p  targets fuzzed at the same time (3); forks x parallel processes run
#
# Prints one line per target with its executions, and the summary in
# build/fuzz-long/summary.txt; the exit status is 1 when a target found
# something.
set -uo pipefail
cd "$(dirname "$0")/.."
minutes=10
forks=2
parallel=3
while getopts "m:f:p:" opt; do
  case $opt in
    m) minutes=$OPTARG ;;
    f) forks=$OPTARG ;;
    p) parallel=$OPTARG ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

mkdir -p build
if ! cmake --preset fuzz >build/fuzz-long-configure.log 2>&1 ||
   ! cmake --build --preset fuzz -j "$((forks * parallel))" >build/fuzz-long-build.log 2>&1; then
  tail -n 40 build/fuzz-long-build.log build/fuzz-long-configure.log 2>/dev/null
  echo "fuzz build failed"
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build/fuzz/bin/fuzz_*; do [ -x "$f" ] && targets+=("${f##*/fuzz_}"); done
fi

root=$PWD
out=$root/build/fuzz-long
mkdir -p "$out"

# One target: its own folder as the current one (the targets write their
# scratch files there), the corpus first so that what is found is kept.
fuzz_one() {
  local name=$1 bin=$root/build/fuzz/bin/fuzz_$1 dir=$out/$1 dirs=()
  [ -x "$bin" ] || { echo "$name: no such target" >"$out/$name.line"; return; }
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/fuzz-*.log
  dirs=("$dir/corpus")
  [ -d "$root/fuzz/seeds/$name" ] && dirs+=("$root/fuzz/seeds/$name")
  [ -d "$root/fuzz/regressions/$name" ] && dirs+=("$root/fuzz/regressions/$name")
  (cd "$dir" && "$bin" -fork="$forks" -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -timeout=120 \
     -artifact_prefix=./ -print_final_stats=1 "${dirs[@]}" >log.txt 2>&1)
  local rc=$? runs findings
  runs=$(grep -Eo '^#[0-9]+' "$dir/log.txt" | tail -n 1 | tr -d '#')
  findings=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  if [ "$rc" -eq 0 ] && [ "$findings" -eq 0 ]; then
    echo "$name: clean, ${runs:-0} executions in $minutes min" >"$out/$name.line"
  else
    echo "$name: FOUND $findings (exit $rc) after ${runs:-0} executions, see $dir" >"$out/$name.line"
  fi
}

running=0
for name in "${targets[@]}"; do
  fuzz_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
: >"$out/summary.txt"
for name in "${targets[@]}"; do
  cat "$out/$name.line" | tee -a "$out/summary.txt"
  grep -q ': clean,' "$out/$name.line" || status=1
done
exit $status
