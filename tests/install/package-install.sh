#!/usr/bin/env bash
# Installs the Debian package the way a user would (apt-get install ./x.deb),
# starts the program the way the menu entry does, as an ordinary user for
# whom the installed program folder is read-only, records about two seconds
# with F7 and F9, finds the file and its entry in the user's catalogue,
# starts it once more as root, for whom the folder is writable, and purges
# the package again, leaving the machine as it was.
# Installing changes the machine: the test runs only as root, leaves alone
# a machine that already has the package, and purges on every way out.
# Usage: package-install.sh DEB_DIR (inside tests/fixture/test-env.sh)
set -u
skip() { echo "SKIP: $*"; exit 77; }
die() { echo "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root; run as root to test the installed program"
debs=("$1"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "one package expected in $1"
deb=${debs[0]}
pkg=$(dpkg-deb -f "$deb" Package)
state=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)
[ -z "$state" ] || [ "$state" = not-installed ] ||
  skip "$pkg is on this machine already ($state); the test would replace and purge it"
# The files the package brings must not be there before, so that after the
# purge their absence shows the machine as it was.
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
for f in "${files[@]}"; do [ ! -e "$f" ] || skip "$f exists already; the test would overwrite it"; done
launcher_path=$(printf '%s\n' "${files[@]}" | grep '/bin/quellin$')
program_dir=$(dirname "$(printf '%s\n' "${files[@]}" | grep '/Brevane$')")
desktop=$(printf '%s\n' "${files[@]}" | grep '^/usr/share/applications/.*\.desktop$')
[ -n "$launcher_path" ] && [ -n "$program_dir" ] && [ -n "$desktop" ] || die "the package lacks the launcher, the program or the menu entry"

# Everything from here on is undone on the way out, whichever it is.
installed=0
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  if [ "$installed" = 1 ]; then
    dpkg --purge "$pkg" >"$QUELLIN_TEST_ROOT/purge.log" 2>&1 || { echo "FAIL: purging $pkg"; cat "$QUELLIN_TEST_ROOT/purge.log"; }
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

apt_options=(-y -q --no-install-recommends -o DPkg::Lock::Timeout=120)
# The test machine has every dependency already and may have no network:
# a package that would need more shows a missing set-up step.
extra=$(apt-get -s "${apt_options[@]}" install "$deb" 2>&1 | awk '/^Inst / && $2 != "'"$pkg"'" { print $2 }')
[ -z "$extra" ] || die "installing the package would also fetch: $extra (tools/setup-deps.sh should install them)"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" install "$deb" >"$QUELLIN_TEST_ROOT/apt.log" 2>&1 ||
  { cat "$QUELLIN_TEST_ROOT/apt.log"; die "apt-get install $deb"; }
echo "ok: apt-get install $(basename "$deb")"
[ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg")" = installed ] || die "$pkg is not installed after apt-get"

# An ordinary user (nobody) with a home, a runtime folder and a way to the
# fixture's sound server and display of its own; the program folder belongs
# to root and is read-only for them.
user=nobody
home=$QUELLIN_TEST_ROOT/user-home
run=$QUELLIN_TEST_ROOT/user-run
sound=$QUELLIN_TEST_ROOT/user-sound
chmod 711 "$QUELLIN_TEST_ROOT"
mkdir -p "$home/Documents" "$run" "$sound"
chown -R "$user:" "$home" "$run"
chmod 700 "$run"
pactl load-module module-native-protocol-unix auth-anonymous=1 socket="$sound/native" >/dev/null ||
  die "cannot open the sound server to the user"

# The menu entry's command, without its field codes, run by the user's shell
# with the PATH a desktop session gives.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[fFuUdDnNickvm]//g')
echo "menu entry's command: $exec_line"
env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
  LANG=C.UTF-8 DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$run" PULSE_SERVER="unix:$sound/native" \
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- sh -c "exec $exec_line" \
  >"$QUELLIN_TEST_ROOT/program.log" 2>&1 &
pid=$!

window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || { cat "$QUELLIN_TEST_ROOT/program.log"; die "the program's window did not show"; }
[ "$(readlink -f "/proc/$pid/exe")" = "$program_dir/Brevane" ] || die "the running program is not the installed one"
[ "$(stat -c %u "/proc/$pid")" = "$(id -u "$user")" ] || die "the program does not run as $user"
echo "ok: the menu entry's command starts $program_dir/Brevane as $user"

data=$home/.local/share/Brevane
wait_for() { # wait_for TENTHS COMMAND...
  local n=$1; shift
  while [ "$n" -gt 0 ]; do "$@" && return 0; sleep 0.1; n=$((n - 1)); done
  return 1
}
press() { xdotool windowfocus --sync "$window" && xdotool key "$1"; }

press F7
# About two seconds of audio, as the capture tool reports it in the log.
wait_for 300 grep -qF "time=00:00:02" "$data/log.txt" 2>/dev/null ||
  { cat "$data/log.txt" 2>/dev/null; die "the recording did not get going"; }
press F9
entry_file() { # the newest catalogue entry's file name
  perl -MJSON::PP -e 'local $/; my $j = decode_json(<STDIN>); print $j->[-1]{fileName} if @$j' <"$data/Brevane.json" 2>/dev/null
}
has_entry() { [ -n "$(entry_file)" ]; }
wait_for 300 has_entry || { cat "$data/log.txt"; die "no entry in $data/Brevane.json"; }
file=$home/Documents/ZeltoAudioRecord/$(entry_file)
echo "ok: catalogue entry for $(basename "$file")"
[ -s "$file" ] || die "the recording $file is missing"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
awk -v d="$duration" 'BEGIN { exit !(d > 1) }' || die "the recording lasts $duration s"
echo "ok: the recording decodes, $duration s"

# The program kept its files in the user's data folder, none in its own.
for f in Brevane.json log.txt; do
  [ -e "$program_dir/$f" ] && die "$f was written into the program folder"
  [ -s "$data/$f" ] || die "$f is not in $data"
done
echo "ok: the program's own files are in $data"

kill "$pid"
wait "$pid" 2>/dev/null
pid=

# Run as root, the installed program could write its own folder; it keeps
# its files in root's data folder all the same, so that nothing of it
# outlives the purge.
root_home=$QUELLIN_TEST_ROOT/root-home
mkdir -p "$root_home"
env -i HOME="$root_home" USER=root LOGNAME=root PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
  DISPLAY="$DISPLAY" PULSE_SERVER="unix:$sound/native" sh -c "exec $exec_line" \
  >"$QUELLIN_TEST_ROOT/program-root.log" 2>&1 &
pid=$!
root_data=$root_home/.local/share/Brevane
wait_for 300 grep -qF "installed program, program files are kept in: $root_data" "$root_data/log.txt" 2>/dev/null ||
  { cat "$QUELLIN_TEST_ROOT/program-root.log"; die "run as root, the program did not keep its log in $root_data"; }
kill "$pid"
wait "$pid" 2>/dev/null
pid=
left=$(comm -23 <(find "$program_dir" -type f | sort) <(printf '%s\n' "${files[@]}" | sort))
[ -z "$left" ] || die "run as root, the program wrote into its own folder: $left"
echo "ok: run as root, the program keeps its files in $root_data, none in $program_dir"

installed=0
dpkg --purge "$pkg" >"$QUELLIN_TEST_ROOT/purge.log" 2>&1 || { cat "$QUELLIN_TEST_ROOT/purge.log"; die "dpkg --purge $pkg"; }
[ -z "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -v not-installed)" ] || die "$pkg is still known to dpkg"
for f in "${files[@]}"; do [ ! -e "$f" ] || die "$f is left after the purge"; done
[ ! -e "$program_dir" ] || die "the program folder $program_dir is left after the purge"
echo "ok: purged; the launcher $launcher_path and the program folder are gone"
echo "all checks passed"
