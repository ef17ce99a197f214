# Install rules and the Debian package (CPack): the programs, the help, the
# applications menu entry with its icon (PNG sizes rendered from the SVG at
# build time), the AppStream metadata and the man pages.
include(GNUInstallDirs)
# Debian keeps a package's documents in /usr/share/doc/<package>.
set(zkv_docdir ${CMAKE_INSTALL_DATADIR}/doc/zkvedit)

set(zkv_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(zkv_staged ${CMAKE_BINARY_DIR}/packaging)

set(zkv_packaged_programs zkvedit zkv zkv-render zkv-demo-game)
install(TARGETS ${zkv_packaged_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# zkv-render is zkv's render command as a program of its own: zkv's page
# describes it, through a link.
file(MAKE_DIRECTORY ${zkv_staged})
file(CREATE_LINK zkv.1.gz ${zkv_staged}/zkv-render.1.gz SYMBOLIC)
install(FILES ${zkv_staged}/zkv-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The release: the newest entry of the Debian changelog names the package's
# revision and gives the date on the man pages.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zkv_packaging}/changelog.Debian)
file(STRINGS ${zkv_packaging}/changelog.Debian zkv_changelog)
list(GET zkv_changelog 0 zkv_release_heading)
if(NOT zkv_release_heading MATCHES "^zkvedit \\([^ ()-]+-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/changelog.Debian: the first line is no \"zkvedit (VERSION-REVISION) ...\" "
                      "heading: ${zkv_release_heading}")
endif()
set(ZKV_RELEASE_REVISION ${CMAKE_MATCH_1})
set(ZKV_RELEASE_DATE)
foreach(line IN LISTS zkv_changelog)
  # The entry's last line: " -- NAME <ADDRESS>  Tue, 22 Dec 2026 12:00:00 +0000".
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  string(REPLACE ";" "|" month_names "${months}")
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]?[0-9]) (${month_names}) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    string(LENGTH ${day} length)
    if(length EQUAL 1)
      set(day 0${day})
    endif()
    set(ZKV_RELEASE_DATE ${year}-${month}-${day})
    break()
  endif()
endforeach()
if(NOT ZKV_RELEASE_DATE)
  message(FATAL_ERROR "packaging/changelog.Debian: the newest entry has no \" -- NAME <ADDRESS>  "
                      "Day, DD Mon YYYY HH:MM:SS +ZZZZ\" line")
endif()

# The icon: the drawing itself, and the fixed sizes menus look up first.
find_program(ZKV_RSVG_CONVERT rsvg-convert)
if(NOT ZKV_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found (Debian package librsvg2-bin; scripts/deps.sh installs it)")
endif()
set(ZKV_ICON_SIZES 16 22 24 32 48 64 128 256)
set(zkv_icon_files)
foreach(size ${ZKV_ICON_SIZES})
  set(png ${zkv_staged}/icons/${size}x${size}/zkvedit.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zkv_staged}/icons/${size}x${size}
    COMMAND ${ZKV_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${zkv_packaging}/zkvedit.svg
    DEPENDS ${zkv_packaging}/zkvedit.svg
    COMMENT "Rendering the ${size}x${size} icon")
  list(APPEND zkv_icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${zkv_packaging}/zkvedit.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages and the Debian changelog, compressed as Debian keeps them
# (-n: no name or time stamp, so the same input gives the same bytes). The
# man pages' title lines get the release's date and the project's version.
set(zkv_man_pages ${zkv_packaging}/zkvedit.1 ${zkv_packaging}/zkv-demo-game.1
                  ${CMAKE_SOURCE_DIR}/zkv.1)
set(zkv_compressed)
foreach(source ${zkv_man_pages} ${zkv_packaging}/changelog.Debian)
  get_filename_component(name ${source} NAME)
  set(gz ${zkv_staged}/${name}.gz)
  if(name STREQUAL "changelog.Debian")
    set(text ${source})
    set(stamp)
    install(FILES ${gz} DESTINATION ${zkv_docdir})
  else()
    set(text ${zkv_staged}/man/${name})
    set(stamp
        COMMAND ${CMAKE_COMMAND} -DPAGE=${source} -DOUTPUT=${text} -DDATE=${ZKV_RELEASE_DATE}
                -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake)
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  add_custom_command(
    OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zkv_staged}/man
    ${stamp}
    COMMAND gzip -9nc ${text} > ${gz}
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Compressing ${name}")
  list(APPEND zkv_compressed ${gz})
endforeach()
add_custom_target(zkv-package-files ALL DEPENDS ${zkv_icon_files} ${zkv_compressed})
# Everything the package holds, and nothing else: scripts/package.sh builds
# this before CPack, which takes the files as they are.
add_custom_target(zkv-package-contents)
add_dependencies(zkv-package-contents ${zkv_packaged_programs} zkv-package-files)

install(FILES ${zkv_packaging}/zkvedit.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${zkv_packaging}/net.zkvedit.zkvedit.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The help (the editor shows its own copy) and the README, beside the copyright.
install(FILES ${CMAKE_SOURCE_DIR}/src/app/help/zkvedit.html ${CMAKE_SOURCE_DIR}/README.md
              ${zkv_packaging}/copyright
        DESTINATION ${zkv_docdir})

# The package: zkvedit_<version>-<release>_<arch>.deb. The libraries it
# needs come from dpkg-shlibdeps; Qt's platform plugins are loaded at run
# time, and menus find the icon only in a theme that hicolor-icon-theme
# defines, so those two packages are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zkvedit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "editor for the data files of Zelkar Vorune and Zelkar Umbrex")
set(CPACK_PACKAGE_DESCRIPTION
    "ZKVEdit changes the data files of the space-combat game Zelkar Vorune and\n"
    "its add-on Zelkar Umbrex in place, in the game's folder: the ships' flight\n"
    "model, armour, shields and weapons, the gun, missile and pilot tables, and\n"
    "the hardpoints and engine flames of the ship meshes, with a 3D view of the\n"
    "ship. It backs up every file it may change and patches the game archive so\n"
    "that the game reads the edited files.\n"
    "\n"
    "The package holds the editor zkvedit; the command line zkv with\n"
    "zkv-render, which draws the pictures of ship models that zkv render\n"
    "makes; and zkv-demo-game, which writes a small made-up game folder to try\n"
    "them on.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZKVEdit developers <zkvedit@example.org>")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZKV_RELEASE_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
