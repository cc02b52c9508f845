#!/usr/bin/env bash
# Builds the Debian package of a build with CPack and checks what it holds (the program, its
# application library, the stand-in server, the desktop entry, the AppStream description, the
# icons, the copyright file and licence texts) and its control fields. Does nothing where
# dpkg-deb is missing. Usage: check_package.sh BUILD_DIR
set -euo pipefail
build="$1"
command -v dpkg-deb >/dev/null || { echo "check_package: no dpkg-deb here, nothing checked"; exit 0; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

# Uncompressed: it is read back at once, and compressing a debug build takes long.
cpack --config "$build/CPackConfig.cmake" -B "$out" -D CPACK_DEBIAN_COMPRESSION_TYPE=none >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "CPack could not build the package"; }
deb="$(find "$out" -maxdepth 1 -name '*.deb')"
[ "$(echo "$deb" | wc -w)" -eq 1 ] || fail "expected one package, found: ${deb:-none}"

contents="$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
has() { grep -qx -- "$1" <<<"$contents" || fail "the package lacks $1"; }
has /usr/bin/brenvalda_ops
has /usr/bin/brenvalda_devserver
grep -qE '^/usr/lib(/[^/]+)?/brenvalda-ops/libapp\.so$' <<<"$contents" || fail "the package lacks the application library"
has /usr/share/applications/it.brenvalda.ops.desktop
has /usr/share/metainfo/it.brenvalda.ops.metainfo.xml
for size in 16 24 32 48 64 128; do has "/usr/share/icons/hicolor/${size}x${size}/apps/it.brenvalda.ops.png"; done
has /usr/share/doc/brenvalda-ops/copyright
for text in LGPL-3.0.txt Apache-2.0.txt maplibre-gl.txt material-icons.txt; do has "/usr/share/doc/brenvalda-ops/licences/$text"; done
# Nothing of the build or the tests goes along.
extra="$(grep -vE '/$|^/usr/bin/brenvalda_(ops|devserver)$|/brenvalda-ops/libapp\.so$|^/usr/share/' <<<"$contents" || true)"
[ -z "$extra" ] || fail "unexpected files in the package: $extra"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = brenvalda-ops ] || fail "Package is $(field Package)"
version="$(sed -n 's/^project(BrenvaldaOps VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = misc ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends="$(field Depends)"
# What the linker needs, found by dpkg-shlibdeps, and what the program only loads while it runs.
for package in libqt6core6 libqt6widgets6 libsqlite3-0 fonts-liberation2 gstreamer1.0-plugins-good; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
size_kb="$(field Installed-Size)"
echo "check_package: $(basename "$deb"), $((size_kb / 1024)) MB installed"
