# The Debian packages (cpack -G DEB in a build folder), one per install component: brenvalda-ops
# with the program, its application library, the desktop entry, the AppStream description, the
# icons and the manual page; brenvalda-ops-devserver with the stand-in company server. The
# libraries they link are found by dpkg-shlibdeps; what the program only loads while it runs
# (plug-ins, fonts, GStreamer elements, the web engine's helper) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program devserver)
set(CPACK_PACKAGE_NAME brenvalda-ops)
set(CPACK_PACKAGE_VENDOR "Brenvalda Srl")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRENVALDA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME brenvalda-ops)
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_NAME brenvalda-ops-devserver)
# The summary, then the long description: lines of at most 80 characters.
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "operations application of a helicopter operator
Duties, flights, missions, forms, maintenance and communications of a
helicopter operator, for every role, working offline with a complete copy of
the company's records.")
set(CPACK_COMPONENT_DEVSERVER_DESCRIPTION "stand-in company server for Brenvalda Ops
A stand-in for the company server of Brenvalda Ops: it speaks the same
interface on this computer, keeps its data in SQLite and can fill it with a
demo company, for trying the program and for tests.")

# The keychain library opens the desktop's secret service through libsecret, which it loads
# only while it runs: without it no sign-in is kept.
set(BRENVALDA_RUNTIME_DEPENDS
  libsecret-1-0 fonts-liberation2 fonts-symbola libqt6positioning6-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice)
if(TARGET Qt6::WebEngineWidgets)
  list(APPEND BRENVALDA_RUNTIME_DEPENDS libqt6webenginecore6-bin)
endif()
list(JOIN BRENVALDA_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS)
# Wayland sessions; the keychain of the desktop keeps the sign-in across restarts; the stand-in
# server for a first run without a company server.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "qt6-wayland, gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS brenvalda-ops-devserver)
# Each package's change log, as Debian keeps it for a package of its own making: one entry for
# this version, dated by the release day.
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" day "${BRENVALDA_RELEASE_DATE}")
if(NOT day)
  message(FATAL_ERROR "BRENVALDA_RELEASE_DATE must be YYYY-MM-DD, not ${BRENVALDA_RELEASE_DATE}")
endif()
set(year ${CMAKE_MATCH_1})
math(EXPR month "${CMAKE_MATCH_2} + 0")
math(EXPR mday "${CMAKE_MATCH_3} + 0")
# Zeller's congruence: 0 is Saturday.
set(m ${month})
set(y ${year})
if(m LESS 3)
  math(EXPR m "${m} + 12")
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${mday} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
set(days Sat Sun Mon Tue Wed Thu Fri)
list(GET days ${weekday} weekday)
math(EXPR month_index "${month} - 1")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET months ${month_index} month_name)
foreach(component IN ITEMS program devserver)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(changelog "${CMAKE_BINARY_DIR}/package/${package}/changelog")
  file(WRITE "${changelog}" "${package} (${PROJECT_VERSION}) stable; urgency=medium

  * Release ${PROJECT_VERSION}+${BRENVALDA_BUILD_NUMBER}.

 -- ${BRENVALDA_PACKAGE_MAINTAINER}  ${weekday}, ${mday} ${month_name} ${year} 12:00:00 +0000
")
  brenvalda_gzip("${changelog}" changelog_gz)
  install(FILES "${changelog_gz}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" COMPONENT ${component})
endforeach()
include(CPack)
