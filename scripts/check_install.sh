#!/usr/bin/env bash
# Installs a build into a fresh prefix, checks that the program, its application library and
# what the desktop needs (entry, AppStream description, icons) are where they belong, and starts
# the installed program for a moment: it must find its library and keep running.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check_install: $*" >&2; exit 1; }
for f in bin/brenvalda_ops bin/brenvalda_devserver \
    share/applications/it.brenvalda.ops.desktop share/metainfo/it.brenvalda.ops.metainfo.xml \
    share/doc/brenvalda-ops/copyright share/doc/brenvalda-ops/licences/LGPL-3.0.txt \
    share/icons/hicolor/scalable/apps/it.brenvalda.ops.svg share/man/man1/brenvalda_ops.1.gz \
    share/man/man1/brenvalda_devserver.1.gz; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 24 32 48 64 128; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/it.brenvalda.ops.png"
  [ -e "$icon" ] || fail "no ${size}x${size} icon"
done
library="$(find "$prefix" -name libapp.so)"
[ -n "$library" ] || fail "the application library is not installed"
[ "$(basename "$(dirname "$library")")" = brenvalda-ops ] || fail "the application library is not in its own folder: $library"
# Nothing of the build or the tests goes along.
extra="$(find "$prefix" -type f ! -path "*/share/*" ! -name brenvalda_ops ! -name brenvalda_devserver ! -name libapp.so)"
[ -z "$extra" ] || fail "unexpected files installed: $extra"

desktop="$prefix/share/applications/it.brenvalda.ops.desktop"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which is not installed"
# A launcher hands files or links only to a program that says which it opens.
if grep -qE '^Exec=.*%[fFuU]' "$desktop" && ! grep -q '^MimeType=' "$desktop"; then
  fail "the desktop entry takes files or links but names no type or scheme it opens"
fi
[ "$(sed -n 's/^Icon=//p' "$desktop")" = it.brenvalda.ops ] || fail "the desktop entry names another icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/it.brenvalda.ops.metainfo.xml" >/dev/null ||
    fail "$(appstreamcli validate --no-net "$prefix/share/metainfo/it.brenvalda.ops.metainfo.xml")"
fi

# The installed program on a screen of its own, with its store in a fresh place. A program that
# cannot find its library ends at once; one that runs is still there when the time is up.
home="$prefix/home"
mkdir -p "$home"
rc=0
XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/brenvalda_ops" >/dev/null 2>"$home/err" || rc=$?
[ "$rc" -eq 124 ] || { cat "$home/err" >&2; fail "the installed program ended with $rc instead of running"; }
echo "check_install: the installed program runs"
