# The Debian package of the program (cpack -G DEB in a build folder): the program, its
# application library, the stand-in server, the desktop entry, the AppStream description and
# the icons under /usr. The libraries it links are found by dpkg-shlibdeps; what it only loads
# while it runs (plug-ins, fonts, GStreamer elements, the web engine's helper) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brenvalda-ops)
set(CPACK_PACKAGE_VENDOR "Brenvalda Srl")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Operations application of a helicopter operator")
set(CPACK_PACKAGE_DESCRIPTION "Duties, flights, missions, forms, maintenance and communications of a helicopter operator, for every role, working offline with a complete copy of the company's records.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brenvalda Srl")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(BRENVALDA_RUNTIME_DEPENDS
  fonts-liberation2 fonts-symbola libqt6positioning6-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice)
if(TARGET Qt6::WebEngineWidgets)
  list(APPEND BRENVALDA_RUNTIME_DEPENDS libqt6webenginecore6-bin)
endif()
list(JOIN BRENVALDA_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Wayland sessions; the keychain of the desktop keeps the sign-in across restarts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gnome-keyring | kwalletmanager")
include(CPack)
