#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Exits non-zero on any failure.
# The test programs run side by side, one per core, each in its own
# environment (display, sound server, HOME). More at once than there are
# cores starves the real-time audio of the captures they check.
# QUELLIN_TEST_JOBS sets how many; arguments go to ctest.
set -eu
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup-deps.sh"
"$top/tools/build.sh"
cd "$top/build"
jobs=${QUELLIN_TEST_JOBS:-$(nproc)}
ctest -j "$jobs" --output-on-failure "$@"
