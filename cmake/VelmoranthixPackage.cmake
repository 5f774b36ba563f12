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

# The Debian package: `cmake --build --preset default --target package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmoranthix)
set(CPACK_PACKAGE_VENDOR Velmoranthix)
set(CPACK_PACKAGE_VERSION ${VELMORANTHIX_FULL_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELMORANTHIX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dienstplanung für Pflegestationen")
set(CPACK_PACKAGE_DESCRIPTION
    "Desktop-Programm für die Dienstplanung auf Pflegestationen: Dienste und Wünsche im Monatsplan, Prüfung und Freigabe durch die Stationsleitung, Diensttausch, Urlaub, Krankmeldungen und Zeitkonten. Alle Daten liegen auf dem Server der Einrichtung.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package holds the program, not its debug information (nor the build's paths in it).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMORANTHIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORANTHIX_HOMEPAGE})
# The dependencies come from the libraries the program and its modules link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's German texts for the standard dialogs, the Wayland platform, the theme the icon lands in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland, hicolor-icon-theme")
# A keyring on the session bus keeps the sign-ins across starts.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
