#!/usr/bin/env bash
# Checks the layout of every C++ file (clang-format, .clang-format at the
# root) and runs the checks of .clang-tidy over the program's own sources.
# Needs the configured build/ (its compile_commands.json and generated forms).
# Exits non-zero on any finding.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
log=$(mktemp)
status=0
git ls-files -z -- '*.cpp' | grep -zv -e '^tests/' -e '^bench/' |
  xargs -0 -P "$(nproc)" -n 4 clang-tidy -p build --quiet >"$log" 2>&1 || status=$?
grep -v -e ' warnings\? generated\.$' "$log" || true
rm -f "$log"
[ "$status" -eq 0 ] && echo "lint: clang-format and clang-tidy found nothing"
exit "$status"
