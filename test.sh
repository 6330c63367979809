#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Exits non-zero on any failure.
# The test programs run side by side, each in its own environment (display,
# sound server, HOME). They mostly wait on real time (a capture of so many
# seconds, a scheduled minute): six of them side by side keep about one core
# busy, so three a core by default. QUELLIN_TEST_JOBS sets how many;
# arguments go to ctest.
# A test that fails side by side runs once more on its own before the run
# counts as failed; it is named either way, so a test that only fails on a
# busy machine is seen.
set -eu
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup-deps.sh"
"$top/tools/build.sh"
cd "$top/build"
jobs=${QUELLIN_TEST_JOBS:-$(($(nproc) * 3))}
if ctest -j "$jobs" --output-on-failure "$@"; then
  exit 0
fi
[ "$jobs" -gt 1 ] || exit 1
echo "test.sh: the tests that failed above run again, one at a time:"
ctest --rerun-failed --output-on-failure "$@"
