#!/usr/bin/env bash
# One fuzz target over a fixed number of inputs from a fixed seed
# (QUOR_FUZZ_RUNS, 10000; QUOR_FUZZ_SEED, 1), over its seeds
# (fuzz/seeds/NAME) and its regression inputs (fuzz/regressions/NAME, the
# findings of earlier fuzzing), with a fresh folder NAME/new under the
# current one for what it finds on the way, so that every run of one
# commit does the same work. Its output goes to NAME.log; prints the
# number of inputs run, or the end of the log on a failure.
#
#   run-fuzz-target.sh NAME TARGET
set -uo pipefail
name=$1 target=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
runs=${QUOR_FUZZ_RUNS:-10000}
seed=${QUOR_FUZZ_SEED:-1}
work=$PWD/$name
rm -rf "$work" && mkdir -p "$work/new" || exit 1
dirs=("$work/new")
[ -d "$source_dir/fuzz/seeds/$name" ] && dirs+=("$source_dir/fuzz/seeds/$name")
[ -d "$source_dir/fuzz/regressions/$name" ] && dirs+=("$source_dir/fuzz/regressions/$name")
# Without address randomisation the addresses a target sees (names of
# memory blocks among them) are the same in every run, and so is the work;
# -reload=0 keeps libFuzzer from reading its corpus folder again each
# second, which would move the heap by the clock and, through the compare
# operands it learns (addresses among them), the inputs it makes; and the
# target starts with an empty environment in a folder of the same name in
# every run, so that neither the caller's variables nor the way it was
# started move the stack.
fixed_addresses=()
setarch "$(uname -m)" -R true 2>/dev/null && fixed_addresses=(setarch "$(uname -m)" -R)
cd "$work" || exit 1
if "${fixed_addresses[@]}" env -i "$target" -seed="$seed" -runs="$runs" -reload=0 -rss_limit_mb=2048 -timeout=120 \
     -print_final_stats=1 -artifact_prefix=./ "${dirs[@]}" >"$work.log" 2>&1; then
  echo "$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$work.log" | grep -Eo '[0-9]+$') inputs"
  exit 0
fi
tail -n 40 "$work.log"
exit 1
