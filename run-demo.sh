#!/usr/bin/env bash
# The main job on a fresh machine: installs the packages, builds the
# release build (Tarnwell and every device stand-in) and runs the
# demonstration application, Tarnwell, on a simulated scanner with its
# built-in deck of cheques:
#   ./run-demo.sh            the RK200-family scanner (app/rivuzada.ini)
#   ./run-demo.sh --rk400    the RK400-family scanner (app/rivuzada-rk400.ini)
# Any other argument goes to Tarnwell (--headless, --auto; --help lists
# them). With a display it opens its window; without one it runs headless,
# scans the deck and ends when the feeder is empty. Images go to
# build/demo/Images, the code lines to build/demo/tarnwell.mcr.
#
# The installation and the build say one line each; what they print goes
# to build/run-demo.log, whose name a failing step gives.
set -euo pipefail
cd "$(dirname "$0")"
ini=app/rivuzada.ini
args=()
for a in "$@"; do
  case $a in
    --rk400) ini=app/rivuzada-rk400.ini ;;
    --rk200) ini=app/rivuzada.ini ;;
    *) args+=("$a") ;;
  esac
done
mkdir -p build
log=build/run-demo.log
: > "$log"

# step "what it does" command...: one line, the command's output in the log.
step() {
  local what=$1
  shift
  echo "run-demo: $what"
  echo "=== $what" >> "$log"
  if ! "$@" >> "$log" 2>&1; then
    echo "run-demo: $what failed; its output is in $log" >&2
    exit 1
  fi
}

step "installing the packages it needs" bash scripts/install-deps.sh
step "configuring the release build" cmake --preset release -DQUOR_BUILD_TARNWELL=ON
step "building Tarnwell and the simulated scanners" cmake --build --preset release -j "$(nproc)" --target Tarnwell
mkdir -p build/demo
cp "$ini" build/demo/rivuzada.ini
# The library writes the device configuration into this file; it must
# exist before the library starts.
: > build/demo/rk4cfg.tmp
echo "run-demo: running Tarnwell in build/demo"
cd build/demo
export QUOR_WINDIR="$PWD/windows"
exec ../release/bin/Tarnwell "${args[@]}"
