#!/usr/bin/env bash
# Packs the given build tree as `make package` does and checks both packages: the Debian
# package's contents, dependencies and lintian's verdict, and that the per-person archive runs
# from a temporary folder. Usage: check-packages.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$WORK"
# gzip instead of xz: the check is about contents, and xz of large binaries is slow. The tree
# is expected to be built already (make test builds it first).
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" -G DEB \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >cpack-deb.log || { cat cpack-deb.log; fail "cpack DEB"; }
TESSALINE_ARCHIVE_INSTALL=1 cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" -G TGZ \
  >cpack-tgz.log || { cat cpack-tgz.log; fail "cpack TGZ"; }
VERSION=$(sed -nE 's/^set\(CPACK_PACKAGE_VERSION "([^"]+)"\)/\1/p' "$BUILD/CPackConfig.cmake")
DEB=out/tessaline_${VERSION}_amd64.deb
TGZ=out/tessaline-${VERSION}-linux-x86_64.tar.gz
[ -f "$DEB" ] || fail "no $DEB"
[ -f "$TGZ" ] || fail "no $TGZ"

# Both carry the three programs, the desktop entry, four icons and the AppStream metadata.
expected=(
  bin/tessaline bin/tessaline-engine bin/tessaline-standin
  share/applications/ai.tessaline.desktop.desktop
  share/icons/hicolor/32x32/apps/ai.tessaline.desktop.png
  share/icons/hicolor/128x128/apps/ai.tessaline.desktop.png
  share/icons/hicolor/256x256/apps/ai.tessaline.desktop.png
  share/icons/hicolor/scalable/apps/ai.tessaline.desktop.svg
  share/metainfo/ai.tessaline.desktop.metainfo.xml
)
dpkg-deb -c "$DEB" | awk '{print $NF}' >deb-files
tar -tzf "$TGZ" >tgz-files
for file in "${expected[@]}"; do
  grep -qx "./usr/$file" deb-files || fail "the Debian package lacks /usr/$file"
  grep -qx "tessaline-${VERSION}-linux-x86_64/$file" tgz-files || fail "the archive lacks $file"
done
grep -qx ./usr/share/doc/tessaline/copyright deb-files || fail "no copyright file"
# Only the archive is marked as a per-person install, which the updater may replace.
grep -q install-kind deb-files && fail "the Debian package is marked as a per-person install"
grep -qx "tessaline-${VERSION}-linux-x86_64/share/tessaline/install-kind" tgz-files ||
  fail "the archive is not marked as a per-person install"

# Its runtime libraries are pulled by apt.
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libgtk-3-0 libwebkit2gtk-4.1-0 libsecret-1-0 libcurl4 libarchive13 zsh; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$DEB" Package)" = tessaline ] || fail "the package is not named tessaline"

# lintian finds no error (warnings are listed in the log).
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$DEB" >lintian.log 2>&1 || true
  cat lintian.log
  if grep -E '^E: ' lintian.log; then fail "lintian reports errors"; fi
else
  echo "lintian is not installed: skipped"
fi

# The archive runs from a temporary folder the person owns.
mkdir unpacked
tar -xzf "$TGZ" -C unpacked
program=unpacked/tessaline-${VERSION}-linux-x86_64/bin/tessaline
reported=$("$program" --version)
[ "$reported" = "Tessaline AI $VERSION" ] || fail "the unpacked program reports '$reported'"
echo "packages checked: $(basename "$DEB"), $(basename "$TGZ")"
