#!/bin/bash
# A prefix for the Windows build (packed, it is ../shared/windows/poppler22.12-qt6-freetype-mingw64.tar.xz): FreeType 2.12.1 and poppler 22.12.0 with its
# Qt 6 frontend (against the Qt of qt6.4.2-base-mingw64.tar.xz) from Debian 12's source packages, cross-built for
# x86_64-w64-mingw32. About 6 minutes on 2 cores. No JPEG 2000, no colour management, poppler's own DCT decoder,
# Windows font lookup. Usage: build-poppler.sh TOOLCHAIN.cmake QT_PREFIX [WORKDIR] [PREFIX]
set -euo pipefail
tc=$1; qt=$2; work=${3:-/tmp/poppler-mingw}; prefix=${4:-/opt/blanker-win-pop}
mkdir -p "$work/apt" && cd "$work"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > apt/src.sources
cp /etc/apt/sources.list.d/debian.sources apt/
apt-get -o Dir::Etc::SourceParts="$work/apt" update -qq
apt-get -o Dir::Etc::SourceParts="$work/apt" source --download-only -q freetype poppler
tar xJf freetype_2.12.1+dfsg.orig.tar.xz && tar xJf poppler_22.12.0.orig.tar.xz
cmake -S freetype-2.12.1 -B ftbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
cmake --build ftbuild && cmake --install ftbuild
cmake -S poppler-22.12.0 -B popbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix;$qt" -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$prefix;$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DENABLE_BOOST=OFF -DENABLE_UTILS=OFF -DENABLE_CPP=OFF -DENABLE_GLIB=OFF -DENABLE_GOBJECT_INTROSPECTION=OFF \
  -DENABLE_QT5=OFF -DENABLE_QT6=ON -DENABLE_LIBOPENJPEG=none -DENABLE_CMS=none -DENABLE_DCTDECODER=unmaintained \
  -DENABLE_LIBCURL=OFF -DENABLE_ZLIB=OFF -DENABLE_NSS3=OFF -DENABLE_GPGME=OFF -DWITH_TIFF=OFF -DWITH_PNG=OFF \
  -DWITH_JPEG=OFF -DWITH_Cairo=OFF -DWITH_GLIB=OFF -DBUILD_GTK_TESTS=OFF -DBUILD_QT6_TESTS=OFF -DBUILD_CPP_TESTS=OFF \
  -DBUILD_MANUAL_TESTS=OFF -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.dll.a" -DFONT_CONFIGURATION=win32
cmake --build popbuild --parallel "$(nproc)" && cmake --install popbuild
