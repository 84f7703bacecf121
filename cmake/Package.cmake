# The Debian package: `cpack -G DEB` in the build folder, or scripts/package.
# It holds exactly what `cmake --install` puts under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane-scales)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR QUORVANE)
set(CPACK_PACKAGE_CONTACT ${SCALES_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The staging folders take the builder's umask otherwise.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bench console for a load-cell weighing module")
set(CPACK_PACKAGE_DESCRIPTION
    "QUORVANE Scales is the bench and factory set-up console for a load-cell
weighing module on a serial line: live weight and status, zero, tare,
factory settings, zero and span calibration behind a password, and a log
of the traffic as hex or text.

The package also holds scales-cli, the module's commands and readings from
a shell for scripts and test rigs, scales-passwd, which makes the calibration
password setting, and module-sim, a simulated module on a pseudo-terminal.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SCALES_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SCALES_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries shlibdeps finds: Qt's window-system plugins, the
# SQLite driver of the station's records, and the fonts the window's texts
# are drawn with. The PostgreSQL driver only for a line's shared database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, fonts-noto-cjk, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sound-theme-freedesktop, libqt6sql6-psql")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
