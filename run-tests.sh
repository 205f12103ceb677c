#!/usr/bin/env bash
# Everything the tests need on a fresh machine: installs the packages,
# builds the release and the sanitizer builds, runs every test in both,
# runs each fuzz target for a bounded time and the benchmarks briefly,
# then prints one line "N passed, N failed".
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

for preset in release asan; do
  echo "== $preset"
  if run_preset "$preset"; then
    ctest --preset "$preset" -j "$jobs" 2>&1 | tee "build/$preset-ctest.log" | grep -E 'tests passed|\(Failed\)|\*\*\*|\(Timeout\)' || true
    [ "${PIPESTATUS[0]}" -eq 0 ] || rc=1
    grep -q 'No tests were found' "build/$preset-ctest.log" && echo "no tests in $preset"
    count_ctest "build/$preset-ctest.log"
  else
    rc=1; failed=$((failed + 1))
  fi
done

# Fuzzers: each runs for a bounded time on its seed corpus.
echo "== fuzz"
fuzz_secs=${QUOR_FUZZ_SECONDS:-30}
if run_preset fuzz; then
  for f in build/fuzz/bin/fuzz_*; do
    [ -x "$f" ] || continue
    name=${f##*/fuzz_}
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    if "$f" -max_total_time="$fuzz_secs" -rss_limit_mb=2048 -artifact_prefix="build/fuzz/$name-" \
         "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1; then
      echo "fuzz $name: ok"; passed=$((passed + 1))
    else
      echo "fuzz $name: FAILED"; tail -n 40 "build/fuzz/$name.log"; failed=$((failed + 1)); rc=1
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
