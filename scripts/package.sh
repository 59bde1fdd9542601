#!/usr/bin/env bash
# Builds the Debian package ordwell_<version>_<arch>.deb:
#   scripts/package.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR (default build-package) is configured as a Release build when it has no cache yet
# and the programs are built; its install rules, with prefix /usr, make the package's tree.
# Depends comes from dpkg-shlibdeps. The .deb goes to OUT_DIR (default: the source folder)
# and its path is the last line printed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${1:-build-package}"
out="$(mkdir -p "${2:-$root}" && cd "${2:-$root}" && pwd)"
umask 022

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target ordwell ordwell-window ordwell_documents >/dev/null

cache() { sed -n -E "s/^$1:[A-Z]+=(.*)/\1/p" "$build/CMakeCache.txt"; }
version="$(cache CMAKE_PROJECT_VERSION)"
homepage="$(cache ORDWELL_HOMEPAGE)"
arch="$(dpkg --print-architecture)"

# The changelog and the AppStream file name the release being packaged.
changelog_version="$(dpkg-parsechangelog -l packaging/changelog -S Version)"
if [ "$changelog_version" != "$version" ]; then
  echo "package: packaging/changelog is at $changelog_version, the project at $version" >&2
  exit 1
fi
if ! grep -q "<release version=\"$version\"" packaging/ordwell.metainfo.xml.in; then
  echo "package: packaging/ordwell.metainfo.xml.in has no release $version" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/ordwell_${version}_${arch}"
mkdir -p "$tree/DEBIAN"
DESTDIR="$tree" cmake --install "$build" --prefix /usr --strip >/dev/null

# dpkg-shlibdeps reads the package names from a debian/control beside it.
mkdir -p "$work/debian"
printf 'Source: ordwell\n\nPackage: ordwell\nArchitecture: any\n' >"$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O -e"$tree/usr/lib/ordwell/ordwell" \
  -e"$tree/usr/lib/ordwell/ordwell-window" | sed -n 's/^shlibs:Depends=//p')"
if [ -z "$depends" ]; then
  echo "package: dpkg-shlibdeps found no dependencies" >&2
  exit 1
fi

size="$(du -sk --exclude=DEBIAN "$tree" | cut -f1)"
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@INSTALLED_SIZE@|$size|" \
  -e "s|@DEPENDS@|$depends|" -e "s|@HOMEPAGE@|$homepage|" packaging/control.in \
  >"$tree/DEBIAN/control"
(cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$tree/DEBIAN/md5sums"

deb="$out/ordwell_${version}_${arch}.deb"
dpkg-deb --root-owner-group --build "$tree" "$deb" >/dev/null
echo "$deb"
