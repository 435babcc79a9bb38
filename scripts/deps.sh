#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Veldmark need.
# Only what dpkg-query does not report as installed is fetched.
# Usage: scripts/deps.sh [run|test|bench]: the caller (it chooses the LibreOffice variant, below).
set -euo pipefail
CALLER=${1:-}

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  qt6-base-dev qt6-svg-dev qt6-5compat-dev libqt6svg6 qt6-qpa-plugins qt6-image-formats-plugins
  qt6-datavisualization-dev libqt6opengl6-dev qt6-declarative-dev qt6-webengine-dev
  libgdal-dev gdal-bin libgeos-dev libproj-dev proj-bin
  zlib1g-dev libdeflate-dev libjpeg-dev libtiff-dev geotiff-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  fonts-liberation fonts-dejavu-core fontconfig
  breeze-icon-theme
  xvfb xauth
  postgresql-15 postgresql-15-postgis-3
  libsecret-1-dev gnome-keyring dbus-bin
)
installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" = "install ok installed" ]
}

# LibreOffice comes in two Debian variants that conflict: libreoffice-core with windows and
# libreoffice-core-nogui without (installing one removes the other). The variant present is kept
# and completed; only when neither is there does the caller choose: the program shows its
# documents (windows), the tests and benchmarks need none. The choice goes into the same apt-get
# call as libreoffice-dev, which on its own would pull in the variant without windows.
PACKAGES+=(libreoffice-dev)
if installed libreoffice-core; then
  PACKAGES+=(libreoffice-writer libreoffice-calc)
elif installed libreoffice-core-nogui; then
  PACKAGES+=(libreoffice-writer-nogui libreoffice-calc-nogui)
elif [ "$CALLER" = run ]; then
  PACKAGES+=(libreoffice-writer libreoffice-calc)
else
  PACKAGES+=(libreoffice-writer-nogui libreoffice-calc-nogui)
fi
if [ "$CALLER" = test ]; then
  PACKAGES+=(poppler-utils openssl)
fi

if [ "${VELDMARK_DEPS_EXTRA:-}" != "" ]; then
  # shellcheck disable=SC2206
  PACKAGES+=(${VELDMARK_DEPS_EXTRA})
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! installed "$p"; then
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
