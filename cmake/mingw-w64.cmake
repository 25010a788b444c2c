# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# as the Qt of the dependency prefixes was built). The prefixes of the
# Windows dependencies come as CMAKE_PREFIX_PATH (scripts/windows); Qt's
# host tools (moc, rcc, uic) are Debian's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
# pkg-config reads the prefixes' own .pc files only, never the build machine's.
set(blanker_pc_dirs)
foreach(p IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND blanker_pc_dirs ${p}/lib/pkgconfig ${p}/share/pkgconfig)
endforeach()
string(REPLACE ";" ":" blanker_pc_dirs "${blanker_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${blanker_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
