#!/usr/bin/env bash
# Installs the Debian packages and npm modules the build and the tests need.
# Idempotent and quiet when everything is already present.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ clang pkg-config make
  qt6-base-dev libgl-dev breeze-icon-theme
  libcli11-dev libcsv-dev libgtest-dev libgmock-dev libbenchmark-dev libcrypt-dev libssl-dev libcivetweb-dev
  perl lighttpd chromium libxml2-utils util-linux postfix gnupg
  fonts-dejavu-core xvfb xauth openbox xdotool x11-utils imagemagick xdg-utils
  libcurl4-openssl-dev libxml2-dev openssh-server openssh-client python3-pyftpdlib python3-openssl
  openssl qtkeychain-qt6-dev rsync passwd bsdutils
  python3-stripe libio-socket-ssl-perl libnet-ssleay-perl
  help2man librsvg2-bin desktop-file-utils appstream lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Node.js may come from elsewhere than Debian; only its commands matter.
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Playwright drives the system Chromium; it never downloads a browser.
if [ "${TROLVANE_SKIP_NPM:-0}" != 1 ] && [ ! -d "$here/tests/e2e/node_modules/playwright-core" ]; then
  echo "Installing playwright-core for the browser tests"
  (cd "$here/tests/e2e" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
fi
