#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Exits non-zero on any failure.
# The test programs run side by side, each in its own environment (display,
# sound server, HOME): most of their time is spent waiting on real-time
# audio, so a machine runs more of them at once than it has cores.
# QUELLIN_TEST_JOBS sets how many; arguments go to ctest.
set -eu
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup-deps.sh"
"$top/tools/build.sh"
cd "$top/build"
cores=$(nproc)
jobs=${QUELLIN_TEST_JOBS:-$((cores + cores / 2))}
ctest -j "$jobs" --output-on-failure "$@"
