#!/bin/bash
# minizip (zlib's contrib/minizip, Debian's own `minizip` source package with its patches) cross-built for
# x86_64-w64-mingw32 as a static library against the zlib of the OpenCV prefix. Under a minute.
# Usage: build-minizip.sh ZLIB_PREFIX [WORKDIR] [PREFIX]
set -euo pipefail
z=$1; work=${2:-/tmp/minizip-mingw}; prefix=${3:-/opt/blanker-win-zip}
mkdir -p "$work/apt" && cd "$work"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > apt/src.sources
cp /etc/apt/sources.list.d/debian.sources apt/
apt-get -o Dir::Etc::SourceParts="$work/apt" update -qq
apt-get -o Dir::Etc::SourceParts="$work/apt" source --download-only -q minizip
rm -rf src && mkdir src && tar xJf minizip_1.1.orig.tar.xz -C src && tar xJf minizip_1.1-*.debian.tar.xz -C src
(cd src/minizip && for p in $(cat ../debian/patches/series); do patch -s -p1 < "../debian/patches/$p"; done)
cc=x86_64-w64-mingw32-gcc-posix
mkdir -p obj "$prefix/lib/pkgconfig" "$prefix/include/minizip"
for f in ioapi unzip zip; do
  "$cc" -O2 -c "src/minizip/$f.c" -I"$z/include" -o "obj/$f.o"
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libminizip.a" obj/ioapi.o obj/unzip.o obj/zip.o
cp src/minizip/{ioapi,unzip,zip,crypt}.h "$prefix/include/minizip/"
cat > "$prefix/lib/pkgconfig/minizip.pc" <<EOT
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: minizip
Description: zip and unzip through zlib
Version: 1.1
Requires:
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir}/minizip
EOT
