#!/usr/bin/env bash
# Builds the Debian packages of a build with CPack and checks what each holds and its control
# fields: brenvalda-ops (the program, its application library, the desktop entry, the AppStream
# description, the icons, the manual page, the copyright file, change log and licence texts)
# and brenvalda-ops-devserver (the stand-in server with its manual page, copyright file and
# change log); then lintian on both, which must find nothing to warn about. Does nothing where
# dpkg-deb is missing. Usage: check_package.sh BUILD_DIR
set -euo pipefail
build="$1"
command -v dpkg-deb >/dev/null || { echo "check_package: no dpkg-deb here, nothing checked"; exit 0; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

# gzip, quicker than the default xz on a large debug build; Debian takes no uncompressed data.
cpack --config "$build/CPackConfig.cmake" -B "$out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "CPack could not build the packages"; }
version="$(sed -n 's/^project(BrenvaldaOps VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")"
arch="$(dpkg --print-architecture)"
program="$out/brenvalda-ops_${version}_${arch}.deb"
devserver="$out/brenvalda-ops-devserver_${version}_${arch}.deb"
for deb in "$program" "$devserver"; do [ -f "$deb" ] || fail "no $(basename "$deb"); CPack made: $(ls "$out")"; done
[ "$(find "$out" -maxdepth 1 -name '*.deb' | wc -l)" -eq 2 ] || fail "expected two packages: $(ls "$out")"

contents() { dpkg-deb --contents "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
has() { grep -qx -- "$2" <<<"$1" || fail "$3 lacks $2"; }
listed="$(contents "$program")"
for f in /usr/bin/brenvalda_ops /usr/share/applications/it.brenvalda.ops.desktop \
    /usr/share/metainfo/it.brenvalda.ops.metainfo.xml /usr/share/icons/hicolor/scalable/apps/it.brenvalda.ops.svg \
    /usr/share/man/man1/brenvalda_ops.1.gz /usr/share/doc/brenvalda-ops/copyright /usr/share/doc/brenvalda-ops/changelog.gz; do
  has "$listed" "$f" brenvalda-ops
done
grep -qE '^/usr/lib/[^/]+/brenvalda-ops/libapp\.so$' <<<"$listed" || fail "brenvalda-ops lacks the application library"
for size in 16 24 32 48 64 128; do has "$listed" "/usr/share/icons/hicolor/${size}x${size}/apps/it.brenvalda.ops.png" brenvalda-ops; done
for text in LGPL-3.0.txt Apache-2.0.txt maplibre-gl.txt material-icons.txt; do
  has "$listed" "/usr/share/doc/brenvalda-ops/licences/$text" brenvalda-ops
done
# Nothing of the build or the tests goes along, nor the stand-in server.
extra="$(grep -vE '/$|^/usr/bin/brenvalda_ops$|/brenvalda-ops/libapp\.so$|^/usr/share/' <<<"$listed" || true)"
[ -z "$extra" ] || fail "unexpected files in brenvalda-ops: $extra"
served="$(contents "$devserver")"
for f in /usr/bin/brenvalda_devserver /usr/share/man/man1/brenvalda_devserver.1.gz \
    /usr/share/doc/brenvalda-ops-devserver/copyright /usr/share/doc/brenvalda-ops-devserver/changelog.gz; do
  has "$served" "$f" brenvalda-ops-devserver
done
extra="$(grep -vE '/$|^/usr/bin/brenvalda_devserver$|^/usr/share/(man|doc)/' <<<"$served" || true)"
[ -z "$extra" ] || fail "unexpected files in brenvalda-ops-devserver: $extra"

field() { dpkg-deb --field "$1" "$2"; }
for deb in "$program" "$devserver"; do
  name="$(basename "$deb" | cut -d_ -f1)"
  [ "$(field "$deb" Package)" = "$name" ] || fail "Package is $(field "$deb" Package)"
  [ "$(field "$deb" Version)" = "$version" ] || fail "$name: Version is $(field "$deb" Version), not $version"
  [ "$(field "$deb" Architecture)" = "$arch" ] || fail "$name: Architecture is $(field "$deb" Architecture)"
  [ "$(field "$deb" Section)" = misc ] || fail "$name: Section is $(field "$deb" Section)"
  field "$deb" Maintainer | grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' || fail "$name: no Maintainer with an e-mail address"
  [ -n "$(field "$deb" Description)" ] || fail "$name: no Description"
done
depends="$(field "$program" Depends)"
# What the linker needs, found by dpkg-shlibdeps, and what the program only loads while it runs.
for package in libqt6core6 libqt6widgets6 libsqlite3-0 libsecret-1-0 fonts-liberation2 gstreamer1.0-plugins-good; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "brenvalda-ops: Depends lacks $package: $depends"
done
grep -qE "(^|, )libsqlite3-0( |,|$)" <<<"$(field "$devserver" Depends)" || fail "brenvalda-ops-devserver: Depends lacks libsqlite3-0"

# Debian's own checks of both packages: no error, no warning.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$program" "$devserver" >"$out/lintian.log" 2>&1 ||
    { cat "$out/lintian.log" >&2; fail "lintian found problems"; }
  # The binaries are hardened as Debian's own: lintian's hardening tags, informational ones
  # included, name none of them. Fortified calls need the optimiser, which a debug build lacks.
  tags=hardening-no-relro,hardening-no-bindnow,hardening-no-pie
  if grep -qE '^CMAKE_BUILD_TYPE:[A-Z]+=(Release|RelWithDebInfo|MinSizeRel)$' "$build/CMakeCache.txt"; then
    tags="$tags,hardening-no-fortify-functions"
  fi
  lintian --display-info --tags "$tags" "$program" "$devserver" >"$out/hardening.log" 2>&1 ||
    { cat "$out/hardening.log" >&2; fail "lintian could not look at the hardening"; }
  if grep -q hardening "$out/hardening.log"; then cat "$out/hardening.log" >&2; fail "binaries not hardened"; fi
else
  fail "lintian is missing (scripts/setup.sh installs it)"
fi
echo "check_package: $(basename "$program"), $(($(field "$program" Installed-Size) / 1024)) MB installed;" \
  "$(basename "$devserver"), $(($(field "$devserver" Installed-Size) / 1024)) MB installed; lintian clean"
