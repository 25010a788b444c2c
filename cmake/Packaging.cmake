# The Debian package: `cpack -G DEB` in a configured build tree (see
# scripts/package). Dependencies are read off the binary by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME blanker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Бланкер")
set(CPACK_PACKAGE_CONTACT "Blanker developers <blanker@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fill in and print diploma supplements")
set(CPACK_PACKAGE_DESCRIPTION
    "Бланкер fills in the supplement to the diploma for every graduate of
a group from the group's grade sheet and prints it onto the pre-printed
blank form, placed to the millimetre, or onto plain paper with the
blank's lines. Its interface and everything it prints are in Ukrainian.
.
Бланкер заповнює додаток до диплома для кожного випускника групи з
оціночної відомості та друкує його на бланк з точністю до міліметра.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQLite driver is a Qt plugin: dpkg-shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, qt6-translations-l10n, qt6-image-formats-plugins")
# The print journal on a PostgreSQL server, for an institution that keeps
# one; a single office needs nothing of it (the setting says what to install).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://blanker.example.org")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Folders as Debian wants them: rwxr-xr-x.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
