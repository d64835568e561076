# The Debian package: the installed tree with its shared-library dependencies worked out by
# dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME zelvoran)
set(CPACK_PACKAGE_VENDOR "Zelvoran developers")
set(CPACK_PACKAGE_CONTACT "Zelvoran developers <zelvoran@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Hamlib is loaded when a locator is first read, so the library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libhamlib4")
# The long description under the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Receives the byte stream of a DSP56002EVM board that detects ionospheric chirp
sounders, keeps UTC from its GPS messages, logs every sweep with its chirp time,
finds each sounder's period and draws 24-hour waterfalls. A board stand-in, a
replay tool and a load-file writer come with it.")
set(CPACK_GENERATOR DEB)
include(CPack)
