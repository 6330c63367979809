#!/usr/bin/env bash
# Packs the build into a Debian package with cpack, into OUT_DIR (emptied
# first, so that exactly one package lies there for the tests that use it).
# Usage: make-package.sh BUILD_DIR OUT_DIR [CPACK]
set -eu
build=$1
out=$2
cpack=${3:-cpack}
rm -rf "$out"
mkdir -p "$out"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out"
ls "$out"/*.deb
