#!/bin/bash
# A prefix for the Windows build: libtiff 4.5.0 (Debian's `tiff` source package with its patches) and Qt's TIFF
# image format plugin (qtimageformats 6.4.2, `qt6-imageformats`, against the Qt of qt6.4.2-base-mingw64.tar.xz and
# the libtiff just built) from Debian 12's source packages, cross-built for x86_64-w64-mingw32. libtiff reads
# uncompressed, LZW, PackBits, CCITT fax and Deflate (zlib of the OpenCV prefix) TIFFs; no JPEG, WebP, ZSTD, LZMA,
# JBIG or LERC inside TIFF. Qt's other image format plugins of the module are built but not used.
# Usage: build-imageformats.sh TOOLCHAIN.cmake QT_PREFIX ZLIB_PREFIX [WORKDIR] [PREFIX]
set -euo pipefail
tc=$1; qt=$2; z=$3; work=${4:-/tmp/imageformats-mingw}; prefix=${5:-/opt/blanker-win-img}
jobs=$(nproc)
mkdir -p "$work/apt" && cd "$work"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > apt/src.sources
cp /etc/apt/sources.list.d/debian.sources apt/
apt-get -o Dir::Etc::SourceParts="$work/apt" update -qq
# The security pool may not hold every source it lists: name a version the release's pool keeps.
apt-get -o Dir::Etc::SourceParts="$work/apt" source --download-only -q tiff=4.5.0-6+deb12u4 qt6-imageformats=6.4.2-1
rm -rf libtiff-v4.5.0 qtimageformats-everywhere-src-6.4.2
tar xjf tiff_4.5.0.orig.tar.bz2 && tar xJf tiff_4.5.0-6+deb12u4.debian.tar.xz -C libtiff-v4.5.0
(cd libtiff-v4.5.0 && for p in $(grep -v '^#' debian/patches/series); do patch -s -p1 < "debian/patches/$p"; done)
tar xJf qt6-imageformats_6.4.2.orig.tar.xz

cmake -S libtiff-v4.5.0 -B tiffbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$z" -DBUILD_SHARED_LIBS=ON \
  -DZLIB_LIBRARY="$z/lib/libzlib.dll.a" -DZLIB_INCLUDE_DIR="$z/include" -Dzlib=ON -Dlibdeflate=OFF -Dpixarlog=ON \
  -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dcxx=OFF -Dtiff-opengl=OFF \
  -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF
cmake --build tiffbuild --parallel "$jobs" && cmake --install tiffbuild

# A Qt module of its own installs into its own prefix, not into Qt's.
cmake -S qtimageformats-everywhere-src-6.4.2 -B imgbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_BUILD_INTERNALS_NO_FORCE_SET_INSTALL_PREFIX=ON \
  -DCMAKE_PREFIX_PATH="$prefix;$qt" -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$prefix;$qt;$z" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTIFF_LIBRARY="$prefix/lib/libtiff.dll.a" -DTIFF_INCLUDE_DIR="$prefix/include" \
  -DINPUT_tiff=system -DINPUT_webp=no -DINPUT_mng=no -DINPUT_jasper=no -DFEATURE_tiff=ON -DFEATURE_system_tiff=ON \
  -DFEATURE_webp=OFF -DFEATURE_mng=OFF -DFEATURE_jasper=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF
cmake --build imgbuild --parallel "$jobs" && cmake --install imgbuild
