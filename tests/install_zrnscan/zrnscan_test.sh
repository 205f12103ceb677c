#!/usr/bin/env bash
# ZRNScan as a user of the installed library calls it: the tree installed
# into a fresh prefix, a C program built from the installed header alone
# with pkg-config and AddressSanitizer, and run on the simulated
# RK200-family scanner with every output of ZRNScan given.
# zrnscan_test.sh <build dir> <work dir> <C compiler>
set -euo pipefail
build=$1 work=$2 cc=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
prefix=$work/prefix

# Nothing of the library's own lands outside the work folder.
export QUOR_DRIVE_C=$work/c QUOR_WINDIR=$work/windows QUOR_TEMP=$work/temp QUOR_RK200_DECK=4
unset QUOR_MODULE_DIR

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046
"$cc" -std=c11 -Wall -Wextra -Werror -pedantic -g -fsanitize=address,undefined -fno-omit-frame-pointer \
  -fno-sanitize-recover=all -o "$work/zrnscan_all" "$here/zrnscan_all.c" \
  $(pkg-config --cflags --libs quor) -Wl,-rpath,"$prefix/lib"

run=$work/run
mkdir -p "$run"
printf '[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nLog Messages=0\r\n' >"$run/Rivuzada.ini"
: >"$run/rk4cfg.tmp"
(cd "$run" && ASAN_OPTIONS=abort_on_error=0:exitcode=99 "$work/zrnscan_all")
for f in front.tif rear.tif; do tiffinfo "$run/$f" >/dev/null 2>&1; done
djpeg "$run/front.jpg" >/dev/null
