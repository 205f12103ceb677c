#!/usr/bin/env bash
# ./run-demo.sh in a tree of its own whose installer, build tool and
# program are stand-ins that talk a lot: the script says one line a step,
# keeps what the steps print in build/run-demo.log, and names that log
# when a step fails (the program is then not run).
#   run_demo_test.sh <path of run-demo.sh>
set -euo pipefail
script=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" | head -n 8 >&2; exit 1; }

mkdir -p "$t/tree/app" "$t/tree/scripts" "$t/tree/build/release/bin" "$t/bin"
cp "$script" "$t/tree/run-demo.sh"
echo "; RK200" > "$t/tree/app/rivuzada.ini"
echo "; RK400" > "$t/tree/app/rivuzada-rk400.ini"
cat > "$t/tree/scripts/install-deps.sh" <<'EOF'
for i in $(seq 940); do echo "Setting up package-$i ..."; done
EOF
# The build tool: noisy, and failing on the step FAIL_STEP names.
cat > "$t/bin/cmake" <<'EOF'
#!/usr/bin/env bash
for i in $(seq 50); do echo "[$i/50] cmake $*"; done
case "$*" in *"$FAIL_STEP"*) echo "error: the step failed" >&2; exit 2 ;; esac
exit 0
EOF
chmod +x "$t/bin/cmake"
cat > "$t/tree/build/release/bin/Tarnwell" <<'EOF'
#!/usr/bin/env bash
echo "Tarnwell $* in ${PWD##*/}, rivuzada.ini: $(cat rivuzada.ini)"
EOF
chmod +x "$t/tree/build/release/bin/Tarnwell"

run() {
  local code=0
  (cd "$t" && PATH="$t/bin:$PATH" FAIL_STEP=$1 bash tree/run-demo.sh "${@:2}" >out 2>err) || code=$?
  echo "$code" > "$t/code"
}

# A good run: four lines of its own, then the program's.
run "no step" --rk400 --headless
[ "$(cat "$t/code")" = 0 ] || fail "a good run ended with $(cat "$t/code"): $(cat "$t/err")"
want="run-demo: installing the packages it needs
run-demo: configuring the release build
run-demo: building Tarnwell and the simulated scanners
run-demo: running Tarnwell in build/demo
Tarnwell --headless in demo, rivuzada.ini: ; RK400"
[ "$(cat "$t/out")" = "$want" ] || fail "the good run said: $(cat "$t/out")"
[ ! -s "$t/err" ] || fail "the good run said on stderr: $(cat "$t/err")"
log="$t/tree/build/run-demo.log"
grep -q "Setting up package-940" "$log" || fail "the installer's output is not in the log"
grep -q "cmake --build --preset release" "$log" || fail "the build's output is not in the log"

# A failing build: the log's name, no program.
run "--build"
[ "$(cat "$t/code")" = 1 ] || fail "a failed build ended with $(cat "$t/code")"
[ "$(cat "$t/err")" = "run-demo: building Tarnwell and the simulated scanners failed; its output is in build/run-demo.log" ] ||
  fail "the failed build said on stderr: $(cat "$t/err")"
[ "$(wc -l < "$t/out")" = 3 ] || fail "the failed build said: $(cat "$t/out")"
grep -q "error: the step failed" "$log" || fail "the failing step's output is not in the log"
! grep -q "^Tarnwell " "$t/out" || fail "the program ran after a failed build"
grep -q "Setting up package-1 " "$log" && [ "$(grep -c 'Setting up' "$log")" = 940 ] ||
  fail "the log holds more than this run"
echo "run-demo.sh: one line a step, the rest in its log"
