#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  qt6-base-dev libqt6opengl6-dev libgl-dev qt6-svg-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libgif-dev libjpeg62-turbo-dev libpng-dev libdeflate-dev libchm-dev libassimp-dev
  libharfbuzz-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth ffmpeg fp-utils-3.2.2 poppler-utils
  help2man librsvg2-bin desktop-file-utils appstream lintian man-db file dpkg-dev
  shared-mime-info libglib2.0-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
