#!/usr/bin/env bash
# The library as a user meets it: installed into a fresh prefix, the tree
# moved elsewhere (its run paths and package files are relative), a small
# C program built against it twice (pkg-config, find_package) and run on
# the simulated RK200-family scanner; Tarnwell runs from the tree too.
# install_test.sh <build dir> <work dir> <C compiler>
set -euo pipefail
build=$1 work=$2 cc=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/staged" >"$work/install.log"
mv "$work/staged" "$work/prefix"
prefix=$work/prefix

# Nothing of the library's own lands outside the work folder.
export QUOR_DRIVE_C=$work/c QUOR_WINDIR=$work/windows QUOR_TEMP=$work/temp QUOR_RK200_DECK=1
unset QUOR_MODULE_DIR

echo "-- pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
pkg-config --exists --print-errors "quor = $(pkg-config --modversion quor)"
# shellcheck disable=SC2046
"$cc" -std=c11 -Wall -Wextra -Werror -pedantic -o "$work/scan_one_pc" "$here/consumer/scan_one.c" \
  $(pkg-config --cflags --libs quor libtiff-4) -Wl,-rpath,"$prefix/lib"

echo "-- find_package"
cmake -S "$here/consumer" -B "$work/consumer" -G Ninja -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/consumer.log"
cmake --build "$work/consumer" >>"$work/consumer.log"

for program in "$work/scan_one_pc" "$work/consumer/scan_one"; do
  run=$work/run-$(basename "$(dirname "$program")")
  mkdir -p "$run"
  printf '[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nLog Messages=0\r\n' >"$run/Rivuzada.ini"
  : >"$run/rk4cfg.tmp"
  (cd "$run" && "$program")
  tiffinfo "$run/front.tif" >/dev/null 2>&1
done

echo "-- Tarnwell"
"$prefix/bin/Tarnwell" --help | grep -q -- "--headless"
