#!/bin/bash
# A prefix for the Windows build (packed, it is ../shared/windows/sodium1.0.18-xlsxwriter1.1.4-mingw64.tar.xz): libsodium 1.0.18 and libxlsxwriter 1.1.4
# (its own minizip inside) from Debian 12's source packages, cross-built for x86_64-w64-mingw32 against the zlib of
# opencv4.6-core-imgproc-zlib-mingw64.tar.xz. About 4 minutes.
# Usage: build-sodium-xlsxwriter.sh TOOLCHAIN.cmake ZLIB_PREFIX [WORKDIR] [PREFIX]
set -euo pipefail
tc=$1; z=$2; work=${3:-/tmp/deps-mingw}; prefix=${4:-/opt/blanker-win-deps}
apt-get install -y -qq autoconf automake libtool >/dev/null
mkdir -p "$work/apt" && cd "$work"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > apt/src.sources
cp /etc/apt/sources.list.d/debian.sources apt/
apt-get -o Dir::Etc::SourceParts="$work/apt" update -qq
apt-get -o Dir::Etc::SourceParts="$work/apt" source --download-only -q libsodium libxlsxwriter
tar xzf libsodium_1.0.18.orig.tar.gz && tar xzf libxlsxwriter_1.1.4.orig.tar.gz
# Debian's libsodium tarball has no configure script: make it first.
(cd libsodium-1.0.18 && ./autogen.sh -s && ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-static \
  CC=x86_64-w64-mingw32-gcc-posix && make -j"$(nproc)" && make install)
cmake -S libxlsxwriter-RELEASE_1.1.4 -B xwbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON -DZLIB_LIBRARY="$z/lib/libzlib.dll.a" \
  -DZLIB_INCLUDE_DIR="$z/include" -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$z"
cmake --build xwbuild && cmake --install xwbuild
