#!/bin/bash
# A prefix for the Windows build (packed, it is ../shared/windows/qt6.4.2-base-mingw64.tar.xz): Qt 6.4.2 base from Debian 12's own source package,
# cross-built for x86_64-w64-mingw32 with Debian's MinGW-w64 (posix threads) and Debian's host Qt tools.
# Takes about 45 minutes on 2 cores. Usage: build-qt.sh [WORKDIR] [PREFIX]
set -euo pipefail
work=${1:-/tmp/qt-mingw}; prefix=${2:-/opt/blanker-win}
apt-get install -y -qq g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools \
  cmake ninja-build tcl xz-utils dpkg-dev >/dev/null
mkdir -p "$work/apt" && cd "$work"
# Debian's source packages: a sources list with deb-src beside the usual one.
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > apt/src.sources
cp /etc/apt/sources.list.d/debian.sources apt/
apt-get -o Dir::Etc::SourceParts="$work/apt" update -qq
apt-get -o Dir::Etc::SourceParts="$work/apt" source --download-only -q qt6-base sqlite3
tar xJf qt6-base_6.4.2+dfsg.orig.tar.xz
# Debian's tarball leaves out the bundled SQLite: make its amalgamation from Debian's sqlite3 source.
mkdir -p sqlite && tar xJf sqlite3_3.40.1.orig.tar.xz -C sqlite
(cd sqlite/sqlite3-3.40.1 && ./configure >/dev/null && make sqlite3.c >/dev/null)
mkdir -p qtbase-everywhere-src-6.4.2/src/3rdparty/sqlite
cp sqlite/sqlite3-3.40.1/sqlite3.{c,h} sqlite/sqlite3-3.40.1/sqlite3ext.h qtbase-everywhere-src-6.4.2/src/3rdparty/sqlite/
# Without OpenGL the Windows platform plugin still asks for dynamic GL in two places (a Qt 6.4 slip).
sed -i 's/#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
  qtbase-everywhere-src-6.4.2/src/plugins/platforms/windows/qwindowswindow.cpp
cat > mingw.cmake <<EOT
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOT
# Bundled zlib, pcre2, png, jpeg, harfbuzz, freetype; SQLite driver; Schannel for TLS; no tablet (its header is
# left out of Debian's tarball too), no OpenGL, no D-Bus.
cmake -S qtbase-everywhere-src-6.4.2 -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=OFF -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_schannel=ON -DFEATURE_openssl=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
cmake --build build --parallel "$(nproc)"
cmake --install build
mkdir -p "$prefix/share/licenses-qtbase" && cp qtbase-everywhere-src-6.4.2/LICENSES/* "$prefix/share/licenses-qtbase/"
