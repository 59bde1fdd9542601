#!/usr/bin/env bash
# Installs the Debian packages Ordwell needs to build, run and test.
# Only missing packages are installed; apt-get update runs once, first.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtkmm-3.0-dev libwebkit2gtk-4.1-dev libsqlite3-dev libsecret-1-dev shared-mime-info
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth sqlite3 librsvg2-bin xdotool imagemagick dbus-daemon
  clang libclang-rt-14-dev clang-format
  fonts-dejavu-core locales cmark
  dpkg-dev lintian desktop-file-utils appstream
  postgresql libpq-dev libsecret-1-dev openssl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale whose dates differ from the C locale's, so the tests can show that the program
# follows the user's language.
if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; then
  echo "setup: generating the en_US.UTF-8 locale"
  $SUDO localedef -i en_US -f UTF-8 en_US.UTF-8
fi
