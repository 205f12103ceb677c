#!/usr/bin/env bash
# Everything the tests need on a fresh machine: installs the packages,
# builds the release and the sanitizer builds, runs every test in both
# (each case in a process of its own, then each test program whole, so
# that a case that leans on another's leftovers shows), runs each fuzz
# target over a fixed number of inputs from a fixed seed and the
# benchmarks briefly, then prints one line "N passed, N failed". Two runs
# of one commit do the same work and give the same result; longer fuzzing
# is scripts/fuzz-long.sh.
set -uo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh || { echo "package installation failed"; exit 1; }

jobs=$(nproc)

# What a run leaves in the source tree is a fault: every file a build,
# test, fuzzer or benchmark writes belongs under build/. The tree's state
# before the run is kept, so that a developer's own changes do not count.
in_git=0
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=1
tree_before=""
[ "$in_git" -eq 1 ] && tree_before=$(git status --porcelain --untracked-files=all)

passed=0
failed=0
rc=0
mkdir -p build

run_preset() {
  local preset=$1
  if ! cmake --preset "$preset" >"build/$preset-configure.log" 2>&1; then
    cat "build/$preset-configure.log"; echo "configure of $preset failed"; return 1
  fi
  if ! cmake --build --preset "$preset" -j "$jobs" >"build/$preset-build.log" 2>&1; then
    tail -n 80 "build/$preset-build.log"; echo "build of $preset failed"; return 1
  fi
  return 0
}

count_ctest() {
  local log=$1 line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
}

# Every test program of a build, run whole once (all its cases in one
# process, in their order, with the environment ctest gives them), each in
# a scratch folder of its own. Only GoogleTest programs (ctest calls them
# with --gtest_ options alone): a script test with arguments of its own is
# one case, which ctest has run as it stands.
run_whole() {
  local preset=$1 list line name dir
  list=$(ctest --preset "$preset" --show-only=json-v1 2>/dev/null | python3 -c '
import json, sys
seen = {}
for t in json.load(sys.stdin).get("tests", []):
    cmd = t.get("command") or []
    if not cmd or cmd[0] in seen or not all(a.startswith("--gtest_") for a in cmd[1:]):
        continue
    env = []
    for p in t.get("properties", []):
        if p.get("name") == "ENVIRONMENT":
            env = p.get("value", [])
    seen[cmd[0]] = env
for prog, env in seen.items():
    print("\t".join([prog] + env))')
  if [ -z "$list" ]; then
    echo "no test programs in $preset"; failed=$((failed + 1)); rc=1; return
  fi
  rm -rf "build/$preset/whole"
  while IFS= read -r line; do
    name=${line%%$'\t'*}; name=${name##*/}
    mkdir -p "build/$preset/whole/$name"
    printf '%s\n' "$line"
  done <<<"$list" | xargs -d '\n' -P "$jobs" -I{} bash -c '
    IFS=$'"'"'\t'"'"' read -r -a words <<<"$1"
    prog=${words[0]}; dir=$2/${prog##*/}
    cd "$dir" && env "${words[@]:1}" timeout 1800 "$prog" >log.txt 2>&1
    echo "$?" >"$dir/rc.txt"' bash {} "$PWD/build/$preset/whole"
  while IFS= read -r line; do
    name=${line%%$'\t'*}; name=${name##*/}
    dir="build/$preset/whole/$name"
    if [ "$(cat "$dir/rc.txt" 2>/dev/null)" = "0" ]; then
      passed=$((passed + 1))
    else
      echo "whole $name ($preset): FAILED"
      grep -E '^\[  FAILED  \]|Failure$|ERROR' "$dir/log.txt" | head -n 20
      failed=$((failed + 1)); rc=1
    fi
  done <<<"$list"
  echo "$(wc -l <<<"$list") test programs run whole"
}

for preset in release asan; do
  echo "== $preset"
  if run_preset "$preset"; then
    ctest --preset "$preset" -j "$jobs" 2>&1 | tee "build/$preset-ctest.log" | grep -E 'tests passed|\(Failed\)|\*\*\*|\(Timeout\)'
    # ctest's own status, whether or not the filter found a line to show.
    st=${PIPESTATUS[0]}
    [ "$st" -eq 0 ] || rc=1
    if grep -q 'No tests were found' "build/$preset-ctest.log"; then
      echo "no tests in $preset"; rc=1; failed=$((failed + 1))
    fi
    count_ctest "build/$preset-ctest.log"
    run_whole "$preset"
  else
    rc=1; failed=$((failed + 1))
  fi
done

# Fuzzers: each runs a fixed number of inputs from a fixed seed over its
# seeds (fuzz/seeds/<name>) and its regression inputs (fuzz/regressions/
# <name>, the findings of earlier fuzzing), with a fresh folder for what it
# finds on the way, so that every run of one commit does the same work.
echo "== fuzz"
fuzz_runs=${QUOR_FUZZ_RUNS:-10000}
fuzz_seed=${QUOR_FUZZ_SEED:-1}
# Without address randomisation the addresses a target sees (names of
# memory blocks among them) are the same in every run, and so is the work;
# -reload=0 keeps libFuzzer from reading its corpus folder again each
# second, which would move the heap by the clock and, through the compare
# operands it learns (addresses among them), the inputs it makes; and each
# target starts with an empty environment, so that the caller's variables
# do not move the stack.
fixed_addresses=()
setarch "$(uname -m)" -R true 2>/dev/null && fixed_addresses=(setarch "$(uname -m)" -R)
if run_preset fuzz; then
  for f in build/fuzz/bin/fuzz_*; do
    [ -x "$f" ] || continue
    name=${f##*/fuzz_}
    work=build/fuzz/run/$name
    rm -rf "$work"
    mkdir -p "$work/new"
    dirs=("$work/new")
    [ -d "fuzz/seeds/$name" ] && dirs+=("fuzz/seeds/$name")
    [ -d "fuzz/regressions/$name" ] && dirs+=("fuzz/regressions/$name")
    if (cd "$work" && "${fixed_addresses[@]}" env -i "$OLDPWD/$f" -seed="$fuzz_seed" -runs="$fuzz_runs" -reload=0 -rss_limit_mb=2048 -timeout=120 \
          -print_final_stats=1 -artifact_prefix=./ "${dirs[@]/#/$OLDPWD/}") >"$work.log" 2>&1; then
      echo "fuzz $name: ok ($(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$work.log" | grep -Eo '[0-9]+$') inputs)"
      passed=$((passed + 1))
    else
      echo "fuzz $name: FAILED"; tail -n 40 "$work.log"; failed=$((failed + 1)); rc=1
    fi
  done
else
  rc=1; failed=$((failed + 1))
fi

# Benchmarks: built and run briefly, never judged by their timings.
echo "== bench"
for b in build/release/bin/bench_*; do
  [ -x "$b" ] || continue
  if "$b" --benchmark_min_time=0.01 >"build/release/${b##*/}.log" 2>&1; then
    echo "${b##*/}: ran"
  else
    echo "${b##*/}: FAILED"; tail -n 20 "build/release/${b##*/}.log"; failed=$((failed + 1)); rc=1
  fi
done

# The source tree after the run: anything new there was written by it.
echo "== source tree"
if [ "$in_git" -eq 1 ]; then
  left=$(comm -13 <(sort <<<"$tree_before") <(git status --porcelain --untracked-files=all | sort))
  if [ -n "$left" ]; then
    echo "the run left files in the source tree:"; echo "$left"; failed=$((failed + 1)); rc=1
  else
    echo "clean"; passed=$((passed + 1))
  fi
else
  echo "not a git checkout: not checked"
fi

echo "$passed passed, $failed failed"
exit $rc
