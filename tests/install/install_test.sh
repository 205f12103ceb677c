#!/usr/bin/env bash
# The library as a user meets it: installed into a fresh prefix, the tree
# moved elsewhere (its run paths and package files are relative), a small
# C program built against it twice (pkg-config, find_package) and run on
# the simulated RK200-family scanner; the manual pages render without a
# warning and every call has one; the installed examples are built with
# pkg-config (and under AddressSanitizer where the compiler has it) and run
# on both simulated scanner families; Tarnwell runs from the tree too.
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
# The package's version is the one the installed header's macros give.
macro() { sed -n "s/^#define QUOR_VERSION_$1 \([0-9]*\)$/\1/p" "$prefix/include/quor/quor_version.h"; }
header_version=$(macro MAJOR).$(macro MINOR).$(macro PATCH)
[ "$(pkg-config --modversion quor)" = "$header_version" ] ||
  { echo "pkg-config says $(pkg-config --modversion quor), the header $header_version" >&2; exit 1; }
[ -e "$prefix/lib/libquorapi.so.$(macro MAJOR)" ] || { echo "no libquorapi.so.$(macro MAJOR)" >&2; exit 1; }
# shellcheck disable=SC2046
# The build line of quorapi(3): the run path from pkg-config itself.
"$cc" -std=c11 -Wall -Wextra -Werror -pedantic -o "$work/scan_one_pc" "$here/consumer/scan_one.c" \
  $(pkg-config --cflags --libs quor libtiff-4) -Wl,-rpath,"$(pkg-config --variable=libdir quor)"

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

echo "-- manual pages"
man3=$prefix/share/man/man3
pages=0
for page in "$man3"/*.3; do
  if head -1 "$page" | grep -q '^\.so '; then continue; fi
  pages=$((pages + 1))
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done
[ "$pages" -ge 8 ] || { echo "only $pages manual pages under $man3" >&2; exit 1; }
# Every call of the installed header has a page of its own name.
for call in $(sed -n 's/^QUORAPI [^(]*[ *]\([A-Za-z0-9_]*\)(.*/\1/p' "$prefix/include/quor/quorapi.h"); do
  [ -f "$man3/$call.3" ] || { echo "no manual page for $call" >&2; exit 1; }
done
MANWIDTH=80 man --warnings -M "$prefix/share/man" 3 RIVUZada 2>&1 >/dev/null | { ! grep .; }
MANWIDTH=80 man -M "$prefix/share/man" 3 RIVUZada 2>/dev/null | grep -q "QUOR_MEMORY_IMAGE_BYTES_RK200"

echo "-- installed examples"
examples=$prefix/share/doc/quor/examples
sanitize=()
echo 'int main(void) { return 0; }' >"$work/probe.c"
if "$cc" -fsanitize=address,undefined "$work/probe.c" -o "$work/probe" 2>/dev/null; then
  sanitize=(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
fi
for source in "$examples"/*.c; do
  name=$(basename "$source" .c)
  # shellcheck disable=SC2046
  "$cc" -std=c11 -Wall -Wextra -Werror -pedantic -o "$work/$name" "$source" \
    $(pkg-config --cflags --libs quor) -Wl,-rpath,"$prefix/lib"
  builds=("$work/$name")
  if [ ${#sanitize[@]} -gt 0 ]; then
    # shellcheck disable=SC2046
    "$cc" -std=c11 -g "${sanitize[@]}" -o "$work/$name-asan" "$source" \
      $(pkg-config --cflags --libs quor) -Wl,-rpath,"$prefix/lib"
    builds+=("$work/$name-asan")
  fi
  for ini in rivuzada.ini rivuzada-rk400.ini; do
    for program in "${builds[@]}"; do
      run=$work/run-$(basename "$program")-$ini
      mkdir -p "$run"
      cp "$prefix/share/quor/$ini" "$run/rivuzada.ini"
      (cd "$run" && ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
        QUOR_RK200_DECK=4 QUOR_RK400_DECK=4 "$program" >"$run/out.txt") ||
        { echo "$program with $ini failed:" >&2; cat "$run/out.txt" >&2; exit 1; }
      case $name in
        scan_files) tiffinfo "$run/Images/f0000000.tif" >/dev/null 2>&1; djpeg "$run/Images/f0000001.jpg" >/dev/null ;;
        scan_memory) tiffinfo "$run/front_bw.tif" >/dev/null 2>&1; djpeg "$run/front_gray.jpg" >/dev/null ;;
        best_image) tiffinfo "$run/front.tif" >/dev/null 2>&1; djpeg "$run/front.jpg" >/dev/null ;;
      esac
    done
  done
done

echo "-- Tarnwell"
"$prefix/bin/Tarnwell" --help | grep -q -- "--headless"
