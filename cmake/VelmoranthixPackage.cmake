# What makes the installed program a desktop program (desktop file, icons,
# metainfo) and the Debian package around it. Included once from the top
# CMakeLists.txt, after every other install().

set(VELMORANTHIX_HOMEPAGE "https://velmoranthix.at/" CACHE STRING "The program's home page (metainfo, package)")
set(VELMORANTHIX_SCREENSHOT_URL "https://velmoranthix.at/docs/images" CACHE STRING
    "Where the metainfo's screenshots (the files of docs/images) are published")
set(VELMORANTHIX_PACKAGE_MAINTAINER "Velmoranthix <team@velmoranthix.at>" CACHE STRING
    "The Debian package's maintainer field")
# The day of the release in PROJECT_VERSION, for the metainfo.
set(VELMORANTHIX_RELEASE_DATE 2026-12-15)

set(velmoranthix_desktop_dir ${PROJECT_SOURCE_DIR}/assets)
set(velmoranthix_desktop_file ${velmoranthix_desktop_dir}/${VELMORANTHIX_APP_ID}.desktop)
set(velmoranthix_metainfo_file ${CMAKE_BINARY_DIR}/desktop/${VELMORANTHIX_APP_ID}.metainfo.xml)
configure_file(${velmoranthix_desktop_dir}/${VELMORANTHIX_APP_ID}.metainfo.xml.in ${velmoranthix_metainfo_file} @ONLY)

# The icon in the hicolor theme: the SVG for every size, and PNGs drawn from it
# for what does not draw SVG icons (AppStream's icon cache, older panels).
set(velmoranthix_icon_svg ${PROJECT_SOURCE_DIR}/assets/icons/velmoranthix.svg)
set(velmoranthix_icon_sizes 16 22 24 32 48 64 128 256)
set(velmoranthix_icon_dir ${CMAKE_BINARY_DIR}/desktop/hicolor)
add_executable(render_app_icon ${PROJECT_SOURCE_DIR}/tools/icons/render_app_icon.cpp)
target_link_libraries(render_app_icon PRIVATE Qt6::Svg Qt6::Gui)
target_compile_options(render_app_icon PRIVATE ${VELMORANTHIX_WARNINGS})
set(velmoranthix_icon_pngs)
foreach(size IN LISTS velmoranthix_icon_sizes)
    list(APPEND velmoranthix_icon_pngs ${velmoranthix_icon_dir}/${size}x${size}/apps/${VELMORANTHIX_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${velmoranthix_icon_pngs}
    COMMAND render_app_icon ${velmoranthix_icon_svg} ${velmoranthix_icon_dir} ${VELMORANTHIX_APP_ID} ${velmoranthix_icon_sizes}
    DEPENDS render_app_icon ${velmoranthix_icon_svg}
    COMMENT "Drawing the program icon's PNG sizes" VERBATIM)
add_custom_target(velmoranthix_desktop_icons ALL DEPENDS ${velmoranthix_icon_pngs})

install(FILES ${velmoranthix_desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${velmoranthix_metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${velmoranthix_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELMORANTHIX_APP_ID}.svg)
install(DIRECTORY ${velmoranthix_icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# What Debian asks of every package: the machine-readable copyright (with the
# font's licence text, which Debian does not keep in common-licenses), the
# changelog in Debian's form, and a manual page for the command.
set(velmoranthix_package_dir ${PROJECT_SOURCE_DIR}/assets/package)
set(velmoranthix_package_out ${CMAKE_BINARY_DIR}/package)
file(READ ${PROJECT_SOURCE_DIR}/third_party/fonts/plex-sans/LICENSE.txt velmoranthix_ofl)
string(REGEX REPLACE "\n+$" "" velmoranthix_ofl "${velmoranthix_ofl}")
# The form's continuation lines: each indented by one blank, an empty one
# as " ." (twice: a run of empty lines leaves every other one to the second pass).
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" velmoranthix_ofl "${velmoranthix_ofl}")
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" velmoranthix_ofl "${velmoranthix_ofl}")
string(REPLACE "\n" "\n " VELMORANTHIX_OFL_TEXT " ${velmoranthix_ofl}")
configure_file(${velmoranthix_package_dir}/copyright.in ${velmoranthix_package_out}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/third_party/fonts/plex-sans/LICENSE.txt ${velmoranthix_package_dir}/changelog)
# The changelog's newest entry is this version: a release cannot leave it behind.
file(STRINGS ${velmoranthix_package_dir}/changelog velmoranthix_changelog_top LIMIT_COUNT 1)
string(FIND "${velmoranthix_changelog_top}" "velmoranthix (${VELMORANTHIX_FULL_VERSION}) " velmoranthix_changelog_at)
if(NOT velmoranthix_changelog_at EQUAL 0)
    message(FATAL_ERROR "assets/package/changelog: the newest entry is not version ${VELMORANTHIX_FULL_VERSION}")
endif()
# The manual page names the package's folders.
set(VELMORANTHIX_MAN_MODULE_DIR /usr/${VELMORANTHIX_INSTALL_MODULE_DIR})
set(VELMORANTHIX_MAN_DATA_DIR /usr/${VELMORANTHIX_INSTALL_DATA_DIR})
configure_file(${velmoranthix_package_dir}/velmoranthix.1.in ${velmoranthix_package_out}/velmoranthix.1 @ONLY)
# gzip -n: no name or time stamp in the file, so the package is the same on every build.
add_custom_command(
    OUTPUT ${velmoranthix_package_out}/changelog.gz ${velmoranthix_package_out}/velmoranthix.1.gz
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${velmoranthix_package_dir}/changelog ${velmoranthix_package_out}/changelog.gz
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${velmoranthix_package_out}/velmoranthix.1 ${velmoranthix_package_out}/velmoranthix.1.gz
    DEPENDS ${velmoranthix_package_dir}/changelog ${velmoranthix_package_out}/velmoranthix.1
    COMMENT "Compressing the changelog and the manual page" VERBATIM)
add_custom_target(velmoranthix_package_docs ALL
    DEPENDS ${velmoranthix_package_out}/changelog.gz ${velmoranthix_package_out}/velmoranthix.1.gz)
install(FILES ${velmoranthix_package_out}/copyright ${velmoranthix_package_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmoranthix)
install(FILES ${velmoranthix_package_out}/velmoranthix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: `cmake --build --preset default --target package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmoranthix)
set(CPACK_PACKAGE_VENDOR Velmoranthix)
set(CPACK_PACKAGE_VERSION ${VELMORANTHIX_FULL_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELMORANTHIX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dienstplanung für Pflegestationen")
# Lines of at most 80 characters: CPack gives them to the control file as they are.
set(CPACK_PACKAGE_DESCRIPTION [[
Desktop-Programm für die Dienstplanung auf Pflegestationen: Dienste und
Wünsche im Monatsplan, Prüfung und Freigabe durch die Stationsleitung,
Diensttausch, Urlaub, Krankmeldungen und Zeitkonten. Alle Daten liegen auf
dem Server der Einrichtung.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package holds the program, not its debug information (nor the build's paths in it).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMORANTHIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORANTHIX_HOMEPAGE})
# The dependencies come from the libraries the program and its modules link,
# and the trust store, without which no https server can be verified.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
# The Wayland platform, the theme the icon lands in. Qt's German texts for its
# dialogs come with the package itself (share/velmoranthix/translations).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, hicolor-icon-theme")
# A keyring on the session bus keeps the sign-ins across starts.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
