# Shared by scripts/windows and the Windows tests of .ci/run: the cross
# toolchain, Wine, NSIS, and the cache of Windows dependencies.
#
# The dependencies are cross-built from Debian's source packages by the
# scripts in scripts/windows-deps/ into prefixes under the cache folder
# ($BLANKER_WINDOWS_CACHE, by default ~/.cache/blanker-windows), once per
# machine: later builds and CI reuse them. Prefixes made the same way and kept
# in ../shared/windows/ beside the clone are unpacked instead of built when
# they are there. A prefix counts as present when its `.ready` mark is.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 nsis xz-utils dpkg-dev patch xvfb xauth x11-apps xdotool
  librsvg2-bin icoutils
)
# The Linux packages of the same sources as the libraries the Windows folder
# carries: their copyright files go beside the program (licenses/).
WINDOWS_LICENSE_PACKAGES=(
  libqt6core6 qt6-image-formats-plugins libpcre2-16-0 libpng16-16 libharfbuzz0b libsqlite3-0
  zlib1g libminizip1 libopencv-core406 libfreetype6 libpoppler126 libpoppler-qt6-3 libsodium23
  libxlsxwriter4 libtiff6 libjpeg62-turbo libpq5 libssl3 gcc-mingw-w64-x86-64-posix-runtime
  mingw-w64-x86-64-dev fonts-liberation2
)
WIN_CACHE="${BLANKER_WINDOWS_CACHE:-$HOME/.cache/blanker-windows}"
WIN_SHARED="$ROOT/../shared/windows"
WIN_DEPS="$ROOT/scripts/windows-deps"
WIN_TOOLCHAIN="$ROOT/cmake/mingw-w64.cmake"
# The prefixes, each with what it holds.
WIN_QT="$WIN_CACHE/blanker-win"          # Qt 6.4.2 base
WIN_CV="$WIN_CACHE/blanker-win-cv"       # zlib, OpenCV core and imgproc
WIN_POP="$WIN_CACHE/blanker-win-pop"     # FreeType, poppler with its Qt 6 frontend
WIN_LIBS="$WIN_CACHE/blanker-win-deps"   # libsodium, libxlsxwriter
WIN_ZIP="$WIN_CACHE/blanker-win-zip"     # minizip
WIN_IMG="$WIN_CACHE/blanker-win-img"     # libjpeg, libtiff, Qt's TIFF plugin (beside the program only)
WIN_PSQL="$WIN_CACHE/blanker-win-psql"   # OpenSSL, libpq, Qt's PostgreSQL driver (beside the program only)
WIN_PREFIXES="$WIN_QT;$WIN_CV;$WIN_POP;$WIN_LIBS;$WIN_ZIP"

# A prefix built elsewhere names its own folder in its pkg-config files
# (/opt/blanker-win-…); they are pointed at the cache. zlib's import library
# is libzlib.dll.a, not libz; a DLL that uses zlib needs no -lz of its users.
win_fix_pkgconfig() {
  local dir="$1" pc
  while IFS= read -r -d '' pc; do
    sed -i -E "s#/opt/(blanker-win[a-z-]*)#$WIN_CACHE/\1#g" "$pc"
    if [ "$(basename "$pc")" = zlib.pc ]; then
      sed -i -E 's#^(Libs:.*) -lz$#\1 -lzlib#' "$pc"
    else
      sed -i -E 's#^(Libs:.*) -lz$#\1#' "$pc"
    fi
  done < <(find "$dir" -name '*.pc' -print0)
}

# win_prefix DIR TARBALL BUILD_COMMAND...: DIR from the tarball in
# ../shared/windows when it is there, else from the build command.
win_prefix() {
  local dir="$1" tarball="$2"
  shift 2
  [ -f "$dir/.ready" ] && return 0
  rm -rf "$dir"
  mkdir -p "$WIN_CACHE"
  if [ -f "$WIN_SHARED/$tarball" ]; then
    echo "Розпакування $tarball" >&2
    local tmp
    tmp="$(mktemp -d "$WIN_CACHE/unpack.XXXXXX")"
    tar xJf "$WIN_SHARED/$tarball" -C "$tmp"
    mv "$tmp/$(basename "$dir")" "$dir"
    rm -rf "$tmp"
  else
    echo "Збирання для Windows: $(basename "$dir") (з джерельних пакунків Debian)" >&2
    "$@"
  fi
  win_fix_pkgconfig "$dir"
  touch "$dir/.ready"
}

# Everything the cross build needs, built or unpacked once.
ensure_windows_deps() {
  ensure_packages "${RUN_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${WINDOWS_LICENSE_PACKAGES[@]}"
  local work="$WIN_CACHE/work"
  win_prefix "$WIN_QT" qt6.4.2-base-mingw64.tar.xz "$WIN_DEPS/build-qt.sh" "$work/qt" "$WIN_QT"
  win_prefix "$WIN_CV" opencv4.6-core-imgproc-zlib-mingw64.tar.xz \
    "$WIN_DEPS/build-opencv.sh" "$WIN_TOOLCHAIN" "$work/cv" "$WIN_CV"
  win_prefix "$WIN_POP" poppler22.12-qt6-freetype-mingw64.tar.xz \
    "$WIN_DEPS/build-poppler.sh" "$WIN_TOOLCHAIN" "$WIN_QT" "$work/pop" "$WIN_POP"
  win_prefix "$WIN_LIBS" sodium1.0.18-xlsxwriter1.1.4-mingw64.tar.xz \
    "$WIN_DEPS/build-sodium-xlsxwriter.sh" "$WIN_TOOLCHAIN" "$WIN_CV" "$work/deps" "$WIN_LIBS"
  win_prefix "$WIN_ZIP" no-such-tarball "$WIN_DEPS/build-minizip.sh" "$WIN_CV" "$work/zip" "$WIN_ZIP"
  win_prefix "$WIN_IMG" no-such-tarball \
    "$WIN_DEPS/build-imageformats.sh" "$WIN_TOOLCHAIN" "$WIN_QT" "$WIN_CV" "$work/img" "$WIN_IMG"
  win_prefix "$WIN_PSQL" no-such-tarball \
    "$WIN_DEPS/build-psql.sh" "$WIN_TOOLCHAIN" "$WIN_QT" "$work/psql" "$WIN_PSQL"
  rm -rf "$work"
}

# Wine in prefixes of its own under the build folder: no dialogs (the Mono
# and Gecko installers are switched off), no debug chatter. The window's test
# has a prefix apart ("-window"): Wine's desktop process belongs to a prefix
# and keeps the display (or none) of the program that started it.
wine_env() {
  export WINEPREFIX="${WINEPREFIX:-$ROOT/build/windows/wine}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  local p
  for p in "$WINEPREFIX" "$WINEPREFIX-window"; do
    if [ ! -f "$p/system.reg" ]; then
      mkdir -p "$p"
      WINEPREFIX="$p" wine wineboot -i >/dev/null 2>&1 || true
      WINEPREFIX="$p" wineserver -w || true
    fi
  done
}
