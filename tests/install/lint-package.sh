#!/usr/bin/env bash
# lintian on the Debian package: every tag is shown, an error fails.
# Usage: lint-package.sh DEB_DIR
set -u
debs=("$1"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then echo "FAIL: one package expected in $1"; exit 1; fi
out=$(lintian --display-info "${debs[0]}" 2>&1)
rc=$?
echo "$out"
if grep -q '^E: ' <<<"$out"; then echo "FAIL: lintian reports errors"; exit 1; fi
if [ $rc -ne 0 ]; then echo "FAIL: lintian exited with $rc"; exit 1; fi
echo "lintian: no errors"
