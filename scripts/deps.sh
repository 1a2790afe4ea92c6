#!/usr/bin/env bash
# Installs what the build and the tests need, and nothing twice: missing Debian packages,
# then the npm workspaces when the lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < <(grep -hvE '^\s*(#|$)' scripts/debian-packages.txt)
missing=()
for pkg in "${wanted[@]}"; do
  # node/npm may come from elsewhere than Debian; accept any working install.
  case "$pkg" in
    nodejs) command -v node >/dev/null && continue ;;
    npm) command -v npm >/dev/null && continue ;;
  esac
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

stamp=node_modules/.tessaline-npm-stamp
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  echo "Installing npm workspaces (npm ci)"
  npm ci --no-audit --no-fund
  touch "$stamp"
fi
