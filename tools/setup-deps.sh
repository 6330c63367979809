#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# skipping those already present. Needs root (or sudo) only when something is missing.
set -eu
packages=(
  cmake g++ make pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5x11extras5-dev libpulse-dev libxcb1-dev
  ffmpeg pulseaudio pulseaudio-utils
  xvfb xdotool x11-utils xauth imagemagick xcompmgr openbox
  fonts-wqy-microhei xdg-utils qttranslations5-l10n qttools5-dev-tools qttools5-dev locales
  pipewire wireplumber pipewire-pulse dbus-daemon
  at-spi2-core python3-pyatspi
  dpkg-dev file lintian desktop-file-utils appstream
  faketime trayer
  clang-format clang-tidy
)
# The interface follows the locale: the tests run the program in English
# and in Chinese.
locales=(en_US.UTF-8 zh_CN.UTF-8)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
absent=()
for l in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || absent+=("$l")
done
if [ ${#absent[@]} -gt 0 ]; then
  echo "Generating locales: ${absent[*]}"
  for l in "${absent[@]}"; do
    $sudo sed -i -E "s/^# *($l UTF-8)/\\1/" /etc/locale.gen
    grep -q "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen >/dev/null
fi
