#!/bin/bash
# A prefix for the Windows build: OpenSSL 3.0.17 (`openssl`), PostgreSQL's client library libpq 15.18
# (`postgresql-15`, src/interfaces/libpq and the parts of src/port and src/common it links) and Qt's PostgreSQL
# driver plugin qsqlpsql.dll (src/plugins/sqldrivers of `qt6-base` 6.4.2, a standalone CMake project against the Qt
# of qt6.4.2-base-mingw64.tar.xz), from Debian 12's source packages with their patches, cross-built for
# x86_64-w64-mingw32. About 10 minutes on 2 cores (7 to 14 measured, by the load), most of it OpenSSL. libpq
# speaks TLS through OpenSSL (sslmode up to verify-full; the root certificates a client trusts are in
# %APPDATA%\postgresql\root.crt, as libpq reads them on Windows); no GSSAPI, LDAP or zlib. OpenSSL's own programs
# and engines are not built.
# Usage: build-psql.sh TOOLCHAIN.cmake QT_PREFIX [WORKDIR] [PREFIX]
set -euo pipefail
tc=$1; qt=$2; work=${3:-/tmp/psql-mingw}; prefix=${4:-/opt/blanker-win-psql}
jobs=$(nproc)
host=x86_64-w64-mingw32
mkdir -p "$work/apt" && cd "$work"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > apt/src.sources
cp /etc/apt/sources.list.d/debian.sources apt/
apt-get -o Dir::Etc::SourceParts="$work/apt" update -qq
# The security pool may not hold every source it lists: name a version it keeps.
apt-get -o Dir::Etc::SourceParts="$work/apt" source --download-only -q openssl=3.0.17-1~deb12u2 \
  postgresql-15=15.18-0+deb12u1 qt6-base=6.4.2+dfsg-10
rm -rf openssl-3.0.17 postgresql-15.18 qtbase-everywhere-src-6.4.2
tar xzf openssl_3.0.17.orig.tar.gz && tar xJf openssl_3.0.17-1~deb12u2.debian.tar.xz -C openssl-3.0.17
tar xjf postgresql-15_15.18.orig.tar.bz2 && tar xJf postgresql-15_15.18-0+deb12u1.debian.tar.xz -C postgresql-15.18
for d in openssl-3.0.17 postgresql-15.18; do
  (cd "$d" && for p in $(grep -v '^#' debian/patches/series); do patch -s -p1 < "debian/patches/$p"; done)
done
# Of Qt's source only the SQL drivers' folder is needed.
tar xJf qt6-base_6.4.2+dfsg.orig.tar.xz qtbase-everywhere-src-6.4.2/src/plugins/sqldrivers

# libssl-3-x64.dll and libcrypto-3-x64.dll with their import libraries and headers. The folders compiled into
# them, where OpenSSL looks for its openssl.cnf (which libpq loads) and for engines and modules, are OpenSSL's own
# Windows ones under Program Files, which only an administrator may write, not this machine's prefix: a Linux
# path there would mean a folder under C:\ that any user of the computer could create.
win_dirs=(OPENSSLDIR="C:/Program Files/Common Files/SSL" ENGINESDIR="C:/Program Files/OpenSSL/lib/engines-3"
  MODULESDIR="C:/Program Files/OpenSSL/lib/ossl-modules")
(cd openssl-3.0.17 \
  && ./Configure mingw64 --cross-compile-prefix=$host- CC=gcc-posix shared no-tests --prefix="$prefix" --libdir=lib \
  && make -j"$jobs" "${win_dirs[@]}" build_libs && make "${win_dirs[@]}" install_dev install_runtime_libs)

# libpq.dll: configure for the whole tree, then only the library and the generated headers
# that its own and Qt's driver include. The system-wide service file it reads is under Program Files, as
# OpenSSL's configuration is, never under a folder of this machine's prefix.
(cd postgresql-15.18 \
  && ./configure --host=$host CC=$host-gcc-posix --prefix="$prefix" --sysconfdir="C:/Program Files/PostgreSQL/etc" \
    --with-ssl=openssl --without-readline \
    --without-zlib --without-icu --without-gssapi --without-ldap \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
  && make -C src/interfaces/libpq -j"$jobs" && make -C src/interfaces/libpq install \
  && install -m 644 src/include/postgres_ext.h src/include/pg_config_ext.h src/include/pg_config.h "$prefix/include/")

# qsqlpsql.dll into $prefix/plugins/sqldrivers; SQLite's driver is Qt's own and stays there.
cmake -S qtbase-everywhere-src-6.4.2/src/plugins/sqldrivers -B sqlbuild -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_BUILD_INTERNALS_NO_FORCE_SET_INSTALL_PREFIX=ON \
  -DCMAKE_PREFIX_PATH="$prefix;$qt" -DCMAKE_FIND_ROOT_PATH="/usr/$host;$prefix;$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DPostgreSQL_INCLUDE_DIR="$prefix/include" -DPostgreSQL_LIBRARY="$prefix/lib/libpq.a" \
  -DFEATURE_sql_psql=ON -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF \
  -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF -DFEATURE_sql_ibase=OFF
cmake --build sqlbuild --parallel "$jobs" && cmake --install sqlbuild
