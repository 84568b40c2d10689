#!/usr/bin/env bash
# Installs every Debian package the program and its tests need. Safe to run
# again: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache git
  libwxgtk3.2-dev libwxgtk-media3.2-dev
  libical-dev liblua5.4-dev libcurl4-openssl-dev libcivetweb-dev libssl-dev
  libsecret-1-dev libgtk-3-dev libexpat1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-liberation tzdata patch dos2unix zip unzip
  # What a desktop brings and a bare system lacks: GTK's theme draws its
  # check marks and bullets from SVG assets (the SVG pixbuf loader and the
  # MIME database find them), and the dialogs use the theme's icons and the
  # default sans font.
  librsvg2-common shared-mime-info adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core
  python3 python3-dateutil python3-icalendar python3-pil
  x11-apps x11-utils xdotool imagemagick xcompmgr gettext picom openbox dbus
  locales faketime
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
