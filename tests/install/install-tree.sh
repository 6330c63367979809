#!/usr/bin/env bash
# cmake --install into a staging folder (DESTDIR) with another prefix than
# the build's: the launcher on the PATH, the program folder with everything
# the program starts or reads, the menu entry, the icon at the theme's sizes
# and the metainfo, checked by their validators. The staged launcher starts
# the staged program, which finds its vendor library in its own folder.
# Usage: install-tree.sh BUILD_DIR (inside tests/fixture/test-env.sh)
set -u
build=$1
stage=$QUELLIN_TEST_ROOT/stage
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

if ! DESTDIR=$stage cmake --install "$build" --prefix /opt/quellin-test >"$QUELLIN_TEST_ROOT/install.log" 2>&1; then
  cat "$QUELLIN_TEST_ROOT/install.log"; echo "FAIL: cmake --install"; exit 1
fi
prefix=$stage/opt/quellin-test

launcher=$prefix/bin/quellin
check "the launcher is an executable shell script" \
  bash -c '[ -x "$1" ] && head -n1 "$1" | grep -qx "#!/bin/sh"' _ "$launcher"

mapfile -t programs < <(find "$stage" -name Brevane -type f)
if [ ${#programs[@]} -ne 1 ]; then echo "FAIL: one Brevane expected in the install tree, found: ${programs[*]}"; exit 1; fi
program_dir=$(dirname "${programs[0]}")
echo "program folder: ${program_dir#$stage}"
check "the program folder is a private folder under the library folder" \
  bash -c '[[ "$1" == "$2"/lib*/quellin ]]' _ "$program_dir" "$prefix"
for f in Brevane ffmpeg.exe; do
  check "$f is an executable" test -x "$program_dir/$f"
done
for f in libHalvora.so translations/qtbase_zh_CN.qm translations/quellin_en.qm; do
  check "$f is in the program folder" test -s "$program_dir/$f"
done
for page in "$build"/bin/halvora/*.html; do
  check "vendor page ${page##*/}" cmp -s "$page" "$program_dir/halvora/${page##*/}"
done
check "nothing but the program's files in its folder" \
  bash -c '[ "$(cd "$1" && find . -type f | sort | tr "\n" " ")" = "./Brevane ./ffmpeg.exe ./halvora/chatwithus.en.html ./halvora/chatwithus.html ./halvora/home.en.html ./halvora/home.html ./halvora/tutorial.en.html ./halvora/tutorial.html ./installed ./libHalvora.so ./translations/qtbase_zh_CN.qm ./translations/quellin_en.qm " ]' _ "$program_dir"

# The program finds the vendor library beside itself, and no binary
# remembers the build folder.
check "Brevane's run path is \$ORIGIN" \
  bash -c 'readelf -d "$1" | grep -E "\((RUNPATH|RPATH)\)" | grep -qF "[\$ORIGIN]"' _ "$program_dir/Brevane"
check "Brevane loads libHalvora.so from its own folder" \
  bash -c 'ldd "$1/Brevane" | grep -qF "libHalvora.so => $1/libHalvora.so"' _ "$program_dir"
for f in Brevane ffmpeg.exe libHalvora.so; do
  check "$f holds no path of the build folder" bash -c '! readelf -d "$1" | grep -qF "$2"' _ "$program_dir/$f" "$build"
done

# The menu entry, its icon and the metainfo.
mapfile -t desktops < <(find "$prefix/share/applications" -name '*.desktop')
if [ ${#desktops[@]} -ne 1 ]; then echo "FAIL: one menu entry expected, found: ${desktops[*]}"; exit 1; fi
desktop=${desktops[0]}
id=$(basename "$desktop" .desktop)
echo "application id: $id"
check "desktop-file-validate accepts the menu entry" desktop-file-validate "$desktop"
# The entry names the program in English and in Chinese.
for key in Name 'Name[zh_CN]' Comment 'Comment[zh_CN]'; do
  check "the menu entry has $key" awk -F= -v key="$key" '$1 == key && $2 != "" { found = 1 } END { exit !found }' "$desktop"
done
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
check "the menu entry starts the launcher on the PATH ($exec_line)" test "${exec_line%% *}" = quellin
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  check "icon ${size}x${size}" bash -c 'file -b "$1" | grep -q "^PNG image data, $2 x $2,"' _ "$png" "$size"
done
metainfo=$prefix/share/metainfo/$id.metainfo.xml
check "appstreamcli accepts the metainfo" appstreamcli validate --no-net "$metainfo"
check "the metainfo names the program in Chinese too" grep -qF '<name xml:lang="zh-CN">' "$metainfo"
check "the metainfo launches the menu entry" grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"

# The manual page renders without a warning and tells the keys and where
# the settings and the program's files are.
manpage=$prefix/share/man/man1/quellin.1.gz
check "the manual page renders without warnings" \
  bash -c '[ -z "$(zcat "$1" | groff -man -ww -z 2>&1)" ]' _ "$manpage"
manual=$(zcat "$manpage" | groff -man -Tutf8 2>/dev/null | col -b)
for word in F7 F8 F9 "~/.config/Quellin/Quellin.conf" "~/.local/share/Brevane/" Brevane.json log.txt; do
  check "the manual page mentions $word" grep -qF -- "$word" <<<"$manual"
done

# The staged launcher starts the staged program under the test display.
"$launcher" >"$QUELLIN_TEST_ROOT/program.log" 2>&1 &
pid=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
check "the launcher starts the program's window" test -n "$window"
check "the running program is the staged one" test "$(readlink -f "/proc/$pid/exe")" = "$program_dir/Brevane"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# The installed program keeps its files in the user's data folder, even
# when it could write its own folder: the staged folder is writable here
# (and root may write the installed one anywhere).
data=$HOME/.local/share/Brevane
check "the program could have written its own folder" test -w "$program_dir"
check "the installed program writes nothing into its own folder" \
  bash -c '[ "$(cd "$1" && find . -type f | sort | tr "\n" " ")" = "./Brevane ./ffmpeg.exe ./halvora/chatwithus.en.html ./halvora/chatwithus.html ./halvora/home.en.html ./halvora/home.html ./halvora/tutorial.en.html ./halvora/tutorial.html ./installed ./libHalvora.so ./translations/qtbase_zh_CN.qm ./translations/quellin_en.qm " ]' _ "$program_dir"
check "its log is in the user's data folder" \
  grep -qF "installed program, program files are kept in: $data" "$data/log.txt"

# A copy of the build's program folder is portable: it keeps its files
# beside itself, as it always did.
portable=$QUELLIN_TEST_ROOT/portable
cp -a "$build/bin" "$portable"
rm -f "$portable"/{Brevane.json,log.txt,merge.txt}
rm -rf "$data"
# A catalogue beside it that is no catalogue: the program moves it aside
# there when it reads it.
echo "not a list" >"$portable/Brevane.json"
"$portable/Brevane" >"$QUELLIN_TEST_ROOT/portable.log" 2>&1 &
pid=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
check "the portable copy starts" test -n "$window"
check "the portable copy reads its own catalogue, beside itself" \
  bash -c 'for _ in $(seq 50); do [ -e "$1/Brevane.json.unreadable" ] && exit 0; sleep 0.1; done; exit 1' _ "$portable"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
check "the portable copy leaves the user's data folder alone" test ! -e "$data"

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
