#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12; quick when all is there.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

PACKAGES=(
  cmake ninja-build ccache pkg-config g++ git lld clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-svg-dev qt6-pdf-dev qt6-multimedia-dev
  qt6-positioning-dev qt6-connectivity-dev qt6-charts-dev qt6-webengine-dev qt6-qpa-plugins
  qcoro-qt6-dev libboost1.81-dev libboost-json1.81-dev qtkeychain-qt6-dev libsqlite3-dev libssl-dev
  libqrencode-dev libquazip1-qt6-dev libqpdf-dev libzxing-dev libsodium-dev libcpp-httplib-dev libisal-dev
  fonts-liberation2 fonts-symbola libgl-dev libprotozero-dev libopenjp2-7-dev libopenjp2-tools
  libgtest-dev libgmock-dev googletest libbenchmark-dev libproj-dev poppler-utils
  g++-mingw-w64-x86-64 xvfb xauth npm dbus-daemon
  desktop-file-utils appstream dpkg-dev lintian universal-ctags python3
  libtinygltf-dev colmap
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-ita
  libpcsclite-dev pcscd vsmartcard-vpcd
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  # npm may come with a Node.js installed outside Debian's packages.
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Material Icons font, pinned and checked.
ICONS_VERSION=1.13.14
ICONS_SHA256=31196d01fc9f0615eb35bd0c51a40a2248351268432c5939fe8a2ebee21aa599
ICONS_DIR=.deps/material-icons
if [ ! -f "$ICONS_DIR/$ICONS_VERSION/material-icons.woff" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent "material-icons@$ICONS_VERSION" >/dev/null)
  echo "$ICONS_SHA256  $tmp/material-icons-$ICONS_VERSION.tgz" | sha256sum -c --quiet
  tar -xzf "$tmp/material-icons-$ICONS_VERSION.tgz" -C "$tmp" package/iconfont/material-icons.woff package/LICENSE
  mkdir -p "$ICONS_DIR/$ICONS_VERSION"
  cp "$tmp/package/iconfont/material-icons.woff" "$tmp/package/LICENSE" "$ICONS_DIR/$ICONS_VERSION/"
fi

# The map library of the 3D terrain page, pinned and checked; shipped inside the program.
MAPLIBRE_VERSION=4.7.1
MAPLIBRE_SHA256=7e8a778cff03abad64ae19674977058616e1cf7c3712cabd1c35461ae465f923
MAPLIBRE_DIR=.deps/maplibre-gl
if [ ! -f "$MAPLIBRE_DIR/$MAPLIBRE_VERSION/maplibre-gl.js" ]; then
  mltmp=$(mktemp -d)
  (cd "$mltmp" && npm pack --silent "maplibre-gl@$MAPLIBRE_VERSION" >/dev/null)
  echo "$MAPLIBRE_SHA256  $mltmp/maplibre-gl-$MAPLIBRE_VERSION.tgz" | sha256sum -c --quiet
  tar -xzf "$mltmp/maplibre-gl-$MAPLIBRE_VERSION.tgz" -C "$mltmp" package/dist/maplibre-gl.js package/dist/maplibre-gl.css package/LICENSE.txt
  mkdir -p "$MAPLIBRE_DIR/$MAPLIBRE_VERSION"
  cp "$mltmp/package/dist/maplibre-gl.js" "$mltmp/package/dist/maplibre-gl.css" "$mltmp/package/LICENSE.txt" "$MAPLIBRE_DIR/$MAPLIBRE_VERSION/"
  rm -rf "$mltmp"
fi
