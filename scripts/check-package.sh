#!/usr/bin/env bash
# Builds the Debian package from a configured build folder (default
# build-test/, as scripts/test.sh leaves it), unpacks it into a temporary root
# and checks what it installs: every file in its place, the desktop entry,
# metainfo and package accepted by their validators, and the unpacked programs
# converting the sample and opening the window.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
id=org.dravik.Dravik

fail() {
  echo "check-package: $*" >&2
  exit 1
}

cmake --build "$build"
rm -f "$build"/dravik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/dravik_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single dravik_*_amd64.deb in $build"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "dravik_${version}_amd64.deb" ] || fail "unexpected name $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'fonts-ipafont-gothic' || fail "no font dependency"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "no library dependencies"
# PROJ comes with the module that loads it, not with the programs.
dpkg-deb -f "$deb" Depends | grep -q 'libproj' || fail "no dependency on PROJ"
# The completion does nothing without bash-completion.
dpkg-deb -f "$deb" Recommends | grep -q 'bash-completion' || fail "bash-completion not recommended"
# The private module needs no ldconfig, so the package runs none.
if dpkg-deb --ctrl-tarfile "$deb" | tar -xO | grep -q ldconfig; then
  fail "the package calls ldconfig"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

multiarch=$(gcc -print-multiarch)
for file in \
  usr/bin/dravik usr/bin/dravik-convert usr/lib/$multiarch/dravik/dravik-proj.so \
  usr/share/applications/$id.desktop \
  usr/share/icons/hicolor/scalable/apps/$id.svg \
  usr/share/metainfo/$id.metainfo.xml \
  usr/share/mime/packages/$id.xml \
  usr/share/man/man1/dravik.1.gz usr/share/man/man1/dravik-convert.1.gz \
  usr/share/man/ja/man1/dravik.1.gz usr/share/man/ja/man1/dravik-convert.1.gz \
  usr/share/bash-completion/completions/dravik-convert \
  usr/share/doc/dravik/copyright usr/share/doc/dravik/changelog.gz; do
  [ -f "$root/$file" ] || fail "missing /$file"
done

desktop-file-validate "$root/usr/share/applications/$id.desktop"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "icon name"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
# The shapefile type that the entry opens is defined, and *.shp maps to it.
cp -r "$root/usr/share/mime" "$work/mime"
XDG_DATA_DIRS=$work update-mime-database "$work/mime"
grep -q ':application/x-esri-shape:\*\.shp$' "$work/mime/globs2" || fail "no *.shp type"
grep -qx 'MimeType=application/x-esri-shape;' "$root/usr/share/applications/$id.desktop" ||
  fail "entry does not open shapefiles"
bash -n "$root/usr/share/bash-completion/completions/dravik-convert"
# Each man page in both languages: its version, and read by man without an error.
for page in man1/dravik man1/dravik-convert ja/man1/dravik ja/man1/dravik-convert; do
  file=$root/usr/share/man/$page.1.gz
  zcat "$file" | grep -q "^\.TH .*Dravik $version" || fail "man page $page without version $version"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "dravik" || fail "man page $page unreadable"
done
zcat "$root/usr/share/man/ja/man1/dravik-convert.1.gz" | grep -q '^\.SH 書式' ||
  fail "the Japanese man page is not Japanese"
lintian --fail-on error "$deb" 2>/dev/null ||
  fail "lintian reports errors"

# The unpacked programs, on the system's libraries.
[ "$("$root/usr/bin/dravik-convert" --version)" = "dravik-convert $version" ] ||
  fail "dravik-convert --version"
[ "$("$root/usr/bin/dravik" --version)" = "dravik $version" ] || fail "dravik --version"
XDG_CACHE_HOME=$work/cache "$root/usr/bin/dravik-convert" --layer-field 書籍名 \
  samples/shift_jis.shp "$work/novels.dxf" >/dev/null
grep -q '^EOF' "$work/novels.dxf" || fail "the sample's drawing is incomplete"
XDG_CACHE_HOME=$work/cache "$root/usr/bin/dravik-convert" --from-crs EPSG:6668 --to-crs EPSG:6675 \
  samples/shift_jis.shp "$work/reprojected.dxf" >/dev/null
grep -q '^EOF' "$work/reprojected.dxf" || fail "the reprojected drawing is incomplete"
# The window opens on the sample and is still running when it is ended.
status=0
XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=offscreen \
  timeout 5 "$root/usr/bin/dravik" samples/shift_jis.shp || status=$?
[ $status -eq 124 ] || fail "the window ended by itself with status $status"
echo "check-package: $(basename "$deb") passed"
