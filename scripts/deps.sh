#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Veldmark need.
# Only what dpkg-query does not report as installed is fetched.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-svg-dev qt6-5compat-dev libqt6svg6 qt6-qpa-plugins
  libgdal-dev gdal-bin libgeos-dev libproj-dev proj-bin
  zlib1g-dev libjpeg-dev libtiff-dev geotiff-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core fontconfig
  xvfb xauth
  postgresql-15 postgresql-15-postgis-3
)
if [ "${VELDMARK_DEPS_EXTRA:-}" != "" ]; then
  # shellcheck disable=SC2206
  PACKAGES+=(${VELDMARK_DEPS_EXTRA})
fi

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
