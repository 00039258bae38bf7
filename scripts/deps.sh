#!/bin/bash
# Installs every Debian package the build, the program and the tests need (idempotent).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
PKGS="cmake ninja-build g++ pkg-config ccache git ca-certificates
      openbox libxcb-xtest0-dev
      qt6-base-dev qt6-translations-l10n libqt6sql6-sqlite libsqlite3-dev sqlite3 libcurl4-openssl-dev libsodium-dev
      fonts-ipafont-gothic fonts-ipafont-mincho fonts-ipaexfont-gothic xdg-utils
      poppler-utils python3-aiosmtpd dovecot-pop3d openssl xvfb xauth locales"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 $PKGS >/dev/null
fi
# The layout tests run under a Japanese session as well, which needs the locale generated.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  echo "generating the locale ja_JP.UTF-8"
  $SUDO localedef -i ja_JP -c -f UTF-8 -A /usr/share/locale/locale.alias ja_JP.UTF-8
fi
