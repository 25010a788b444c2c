#!/bin/bash
# A prefix for the Windows build (packed, it is ../shared/windows/opencv4.6-core-imgproc-zlib-mingw64.tar.xz): zlib 1.2.13 and OpenCV 4.6.0 (core and
# imgproc only) from Debian 12's source packages, cross-built for x86_64-w64-mingw32. About 8 minutes on 2 cores.
# Usage: build-opencv.sh TOOLCHAIN.cmake [WORKDIR] [PREFIX]   (the toolchain file as in build-qt.sh)
set -euo pipefail
tc=$1; work=${2:-/tmp/cv-mingw}; prefix=${3:-/opt/blanker-win-cv}
mkdir -p "$work/apt" && cd "$work"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > apt/src.sources
cp /etc/apt/sources.list.d/debian.sources apt/
apt-get -o Dir::Etc::SourceParts="$work/apt" update -qq
# The security pool may not hold every source it lists: name the release's own version.
apt-get -o Dir::Etc::SourceParts="$work/apt" source --download-only -q zlib=1:1.2.13.dfsg-1 opencv
tar xjf zlib_1.2.13.dfsg.orig.tar.bz2 && tar xJf opencv_4.6.0+dfsg.orig.tar.xz
# Debian's zlib tarball leaves out win32/, whose version resource the CMake build compiles.
mkdir -p zlib-1.2.13.dfsg/win32
printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nPRODUCTVERSION 1,2,13,0\nBEGIN\nEND\n' > zlib-1.2.13.dfsg/win32/zlib1.rc
cmake -S zlib-1.2.13.dfsg -B zbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build zbuild && cmake --install zbuild
# OpenCV's own zlib copy is left out of Debian's tarball too: point it at the one just built.
cmake -S opencv-4.6.0 -B cvbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$prefix" \
  -DZLIB_LIBRARY="$prefix/lib/libzlib.dll.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DBUILD_LIST=core,imgproc -DBUILD_SHARED_LIBS=ON -DBUILD_ZLIB=OFF -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_opencv_apps=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF \
  -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_OPENCL=OFF -DWITH_EIGEN=OFF \
  -DWITH_LAPACK=OFF -DWITH_PROTOBUF=OFF -DWITH_QUIRC=OFF -DWITH_TIFF=OFF -DWITH_OPENEXR=OFF -DWITH_JASPER=OFF \
  -DWITH_OPENJPEG=OFF -DWITH_WEBP=OFF -DWITH_PNG=OFF -DWITH_JPEG=OFF -DWITH_MSMF=OFF -DWITH_DSHOW=OFF \
  -DWITH_WIN32UI=OFF -DWITH_ADE=OFF
cmake --build cvbuild --parallel "$(nproc)" && cmake --install cvbuild
