# The Debian package: `cpack -G DEB` in the build folder writes dotweave_<version>_<arch>.deb.
# Its library dependencies come from dpkg-shlibdeps; what the programs load at run time without
# linking it is named here: Qt's X11 platform plugin comes with libqt6gui6, the Wayland one is
# recommended (Qt falls back to X11 without it). A Qt image plugin that a window comes to load (the
# SVG one, for example) belongs in CPACK_DEBIAN_PACKAGE_DEPENDS.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${DW_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Dotweave developers")
set(CPACK_PACKAGE_CONTACT "${DW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "autostereogram and depth mask maker")
# The long description; CPack indents it and marks the empty lines for the control file.
set(CPACK_PACKAGE_DESCRIPTION "Dotweave turns a depth mask (grey = nearness) and a pattern of random dots
or a texture into an autostereogram, a picture that hides a 3D shape for
divergent or cross-eyed viewing. It blends colour effects over it, shows it
full screen, prints it, saves BMP, JPEG and PNG, and turns depth-mask
animations into AVI videos of stereograms.

Maskwright reads 3D models (3DS), lets the user turn and move them in a 3D
view, and renders 8-bit depth masks and turning animations for Dotweave.

The command line tools dotweave-cli and maskwright-cli do the same without
a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text masks fall back to this font (opened by name through fontconfig, never linked).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
