#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Exits non-zero on any failure.
# The test programs run side by side, each in its own environment (display,
# sound server, HOME). They mostly wait on real time (a capture of so many
# seconds, a scheduled minute): six of them side by side keep about one core
# busy, so three a core by default. QUELLIN_TEST_JOBS sets how many;
# arguments go to ctest.
# A test that fails is run again, up to three times in all, beside the others
# still running: many tests wait on real time on a small virtual machine.
# Every failed run is printed, so a test that only passes on a second try is seen.
set -eu
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup-deps.sh"
"$top/tools/build.sh"
cd "$top/build"
jobs=${QUELLIN_TEST_JOBS:-$(($(nproc) * 3))}
ctest -j "$jobs" --output-on-failure --repeat until-pass:3 "$@"
