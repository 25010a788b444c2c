#!/bin/bash
# A prefix for the Windows build: libjpeg-turbo 2.1.5 (`libjpeg-turbo`), libtiff 4.5.0 (`tiff`) and Qt's TIFF image
# format plugin (qtimageformats 6.4.2, `qt6-imageformats`, against the Qt of qt6.4.2-base-mingw64.tar.xz and the
# libtiff just built) from Debian 12's source packages with their patches, cross-built for x86_64-w64-mingw32. About
# 2 minutes on 2 cores. libtiff reads uncompressed, LZW, PackBits, CCITT fax, Deflate (zlib of the OpenCV prefix)
# and JPEG TIFFs, as Debian's does, but no WebP, ZSTD, LZMA, JBIG or LERC inside a TIFF. libjpeg-turbo without its
# SIMD code (that needs nasm). Qt's other image format plugins of the module are built but not used.
# Usage: build-imageformats.sh TOOLCHAIN.cmake QT_PREFIX ZLIB_PREFIX [WORKDIR] [PREFIX]
set -euo pipefail
tc=$1; qt=$2; z=$3; work=${4:-/tmp/imageformats-mingw}; prefix=${5:-/opt/blanker-win-img}
jobs=$(nproc)
mkdir -p "$work/apt" && cd "$work"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > apt/src.sources
cp /etc/apt/sources.list.d/debian.sources apt/
apt-get -o Dir::Etc::SourceParts="$work/apt" update -qq
# The security pool may not hold every source it lists: name a version the release's pool keeps.
apt-get -o Dir::Etc::SourceParts="$work/apt" source --download-only -q libjpeg-turbo=1:2.1.5-2 \
  tiff=4.5.0-6+deb12u4 qt6-imageformats=6.4.2-1
rm -rf libjpeg-turbo-2.1.5 libtiff-v4.5.0 qtimageformats-everywhere-src-6.4.2
tar xzf libjpeg-turbo_2.1.5.orig.tar.gz && tar xJf libjpeg-turbo_2.1.5-2.debian.tar.xz -C libjpeg-turbo-2.1.5
tar xjf tiff_4.5.0.orig.tar.bz2 && tar xJf tiff_4.5.0-6+deb12u4.debian.tar.xz -C libtiff-v4.5.0
for d in libjpeg-turbo-2.1.5 libtiff-v4.5.0; do
  (cd "$d" && for p in $(grep -v '^#' debian/patches/series); do patch -s -p1 < "debian/patches/$p"; done)
done
tar xJf qt6-imageformats_6.4.2.orig.tar.xz

cmake -S libjpeg-turbo-2.1.5 -B jpegbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_STATIC=OFF -DENABLE_SHARED=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
cmake --build jpegbuild --parallel "$jobs" && cmake --install jpegbuild

cmake -S libtiff-v4.5.0 -B tiffbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$z" -DBUILD_SHARED_LIBS=ON \
  -DZLIB_LIBRARY="$z/lib/libzlib.dll.a" -DZLIB_INCLUDE_DIR="$z/include" -Dzlib=ON -Dlibdeflate=OFF -Dpixarlog=ON \
  -DJPEG_LIBRARY="$prefix/lib/libjpeg.dll.a" -DJPEG_INCLUDE_DIR="$prefix/include" -Djpeg=ON -Dold-jpeg=ON \
  -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dcxx=OFF -Dtiff-opengl=OFF -Dtiff-tools=OFF -Dtiff-tests=OFF \
  -Dtiff-contrib=OFF -Dtiff-docs=OFF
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
