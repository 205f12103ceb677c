#!/usr/bin/env bash
# Everything the tests need on a fresh machine: installs the packages,
# builds the release, the sanitizer and the fuzz builds, runs every test
# in the first two (each case in a process of its own, and each test
# program whole, so that a case that leans on another's leftovers shows),
# each fuzz target over a fixed number of inputs from a fixed seed and the
# benchmarks briefly, all in one pool on every core, then prints one line
# "N passed, N failed". Each stage prints how long it took. Two runs of one
# commit do the same work and give the same result; longer fuzzing is
# scripts/fuzz-long.sh.
set -uo pipefail
cd "$(dirname "$0")"
mkdir -p build

# Each stage prints its name and, at its end, how long it took and the
# processor time its programs used (on a loaded machine the second says
# more of the stage's own work).
stage_name=""
stage_start=0
stage_cpu=0
stage() {
  local cpu
  # The user and system time of the finished child processes: the shell's
  # own "times", which a subshell would not know.
  times >build/times.txt
  cpu=$(tail -n 1 build/times.txt | awk '{ s = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } printf "%d", s }')
  [ -n "$stage_name" ] && echo "-- $stage_name: $((SECONDS - stage_start)) s, $((cpu - stage_cpu)) s of processor time"
  stage_name=$1
  stage_start=$SECONDS
  stage_cpu=$cpu
  [ -n "$stage_name" ] && echo "== $stage_name"
}

stage "packages"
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

build_preset() {
  local preset=$1
  if ! cmake --preset "$preset" >"build/$preset-configure.log" 2>&1; then
    cat "build/$preset-configure.log"; echo "configure of $preset failed"; return 1
  fi
  if ! cmake --build --preset "$preset" -j "$jobs" >"build/$preset-build.log" 2>&1; then
    tail -n 80 "build/$preset-build.log"; echo "build of $preset failed"; return 1
  fi
  return 0
}

# The three builds one after the other, each on every core. A build that
# fails leaves its tests out of the pool and counts as one failure.
pool_args=()
for preset in release asan fuzz; do
  stage "$preset build"
  if build_preset "$preset"; then
    case $preset in
      fuzz) pool_args+=(--fuzz build/fuzz/bin) ;;
      release) pool_args+=(--preset release --bench build/release/bin) ;;
      *) pool_args+=(--preset "$preset") ;;
    esac
  else
    rc=1; failed=$((failed + 1))
  fi
done

# Then one pool of every test, which ctest runs on every core, the
# longest first (scripts/test-pool.py, scripts/test-costs.txt): each case
# of the release and the sanitizer builds in a process of its own, each
# of their test programs whole (all its cases in one process, in their
# order, so that a case that leans on another's leftovers shows), each
# fuzz target over a fixed number of inputs from a fixed seed, and each
# benchmark briefly, never judged by its timings.
stage "tests"
pool=build/pool
rm -rf "$pool"
if python3 scripts/test-pool.py write "$pool" "${pool_args[@]}"; then
  ctest --test-dir "$pool" -j "$jobs" --output-on-failure --output-junit "$PWD/$pool/junit.xml" 2>&1 |
    tee "build/pool-ctest.log" | grep -E 'tests passed|\(Failed\)|\*\*\*|\(Timeout\)'
  # ctest's own status, whether or not the filter found a line to show.
  st=${PIPESTATUS[0]}
  [ "$st" -eq 0 ] || rc=1
  if [ -f "$pool/junit.xml" ]; then
    summary=$(python3 scripts/test-pool.py summary "$pool/junit.xml")
    printf '%s\n' "$summary" | sed '$d'
    read -r p f <<<"$(tail -n 1 <<<"$summary" | sed -E 's/^([0-9]+) passed, ([0-9]+) failed$/\1 \2/')"
    passed=$((passed + p)); failed=$((failed + f))
    [ "$p" -gt 0 ] || { echo "no tests ran"; rc=1; failed=$((failed + 1)); }
  else
    echo "no test results"; rc=1; failed=$((failed + 1))
  fi
else
  echo "the test pool could not be written"; rc=1; failed=$((failed + 1))
fi

# The source tree after the run: anything new there was written by it.
stage "source tree"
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

stage ""
echo "$passed passed, $failed failed"
exit $rc
