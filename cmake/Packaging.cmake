# The Debian package of the installed files: `cpack --config <build>/CPackConfig.cmake` packs what
# `cmake --install` puts in place (the modules of this build and vek-host) under /usr, where hosts
# look for VST3 and LV2 bundles. The dependencies come from dpkg-shlibdeps on the packed binaries.
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME vek-suite)
set (CPACK_PACKAGE_VENDOR "Vek Audio")
set (CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES ON)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "Vek Audio <packages@vek.audio>")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vek suite audio plug-ins (VST3 and LV2)")
set (CPACK_PACKAGE_DESCRIPTION "The plug-in modules of the Vek suite as VST3 bundles in /usr/lib/vst3
and LV2 bundles in /usr/lib/lv2, where Linux hosts look for them, and
vek-host, a command-line host that shows and renders them.")
include (CPack)
