#!/usr/bin/env bash
# Installs what the build, the tests and the oracles need (Debian packages).
# Idempotent: does nothing when everything is there already.
set -euo pipefail
packages=(
  # build
  cmake ninja-build g++ clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins xvfb xauth
  # the program on an X server, driven by real pointer events
  xdotool
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  # oracles and peers, one a line
  libtiff-dev
  libtiff-tools
  libjpeg62-turbo-dev
  libjpeg-turbo-progs
  libgif-dev
  giflib-tools
  netpbm
  ghostscript
  imagemagick
  libmagickcore-6.q16-dev
  libxml2-utils
  python3-pil
  # reads the synthetic cheques' printed text back (the rear's bank stamp)
  tesseract-ocr
  tesseract-ocr-eng
  # the manual pages, rendered and checked by the install test
  man-db
  groff-base
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
