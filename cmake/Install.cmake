# Installing the game the way a Linux desktop expects it:
#   <prefix>/bin/carvex                          the game (<prefix>/games/carvex in the package)
#   <prefix>/share/carvex/Assets/                its content (found beside the executable at run time)
#   <prefix>/share/carvex/java/carvex-host.jar   the desktop host classes for --host jvm
#   <prefix>/share/applications/carvex.desktop   the menu entry
#   <prefix>/share/icons/hicolor/NxN/apps/       the icon (drawn by tools/texgen)
#   <prefix>/share/man/man6/carvex.6.gz          the manual page (written from --help)
#   <prefix>/share/doc/carvex/                   copyright and changelog
# and a Debian package of the same through CPack (scripts/make_deb.sh).
include(GNUInstallDirs)

# Debian keeps games in /usr/games; other installs use bin/.
set(CARVEX_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "where the executable is installed, under the prefix")
if(TARGET carvex)
  install(TARGETS carvex RUNTIME DESTINATION ${CARVEX_INSTALL_BINDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Assets DESTINATION ${CMAKE_INSTALL_DATADIR}/carvex)
if(CARVEX_HOST_JAR)
  install(FILES ${CARVEX_HOST_JAR} DESTINATION ${CMAKE_INSTALL_DATADIR}/carvex/java)
endif()
if(CARVEX_MAN_PAGE)
  install(FILES ${CARVEX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# The copyright file: the machine-readable text of dist/linux, with the font's licence (its
# text from Assets/Project/Fonts/OFL.txt) as the last paragraph.
file(READ ${CMAKE_SOURCE_DIR}/dist/linux/copyright.in carvex_copyright)
file(STRINGS ${CMAKE_SOURCE_DIR}/Assets/Project/Fonts/OFL.txt carvex_ofl_lines)
set(carvex_in_licence FALSE)
foreach(line IN LISTS carvex_ofl_lines)
  if(line MATCHES "^SIL OPEN FONT LICENSE")
    set(carvex_in_licence TRUE)
  endif()
  if(carvex_in_licence)
    if(line STREQUAL "")
      string(APPEND carvex_copyright " .\n")
    else()
      string(APPEND carvex_copyright " ${line}\n")
    endif()
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright "${carvex_copyright}")
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/carvex)
# The changelog, compressed as Debian keeps it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/dist/linux/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/linux/changelog)
add_custom_target(carvex_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/carvex)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/carvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/Assets/Project/Textures/AppIcon/carvex-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME carvex.png)
endforeach()

set(CPACK_PACKAGE_NAME carvex)
set(CPACK_PACKAGE_VENDOR "Carvex")
set(CPACK_PACKAGE_CONTACT "Carvex developers <dev@carvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CARVEX_SUMMARY}")
# The extended description, in lines of at most 80 characters as Debian wants them.
set(CPACK_PACKAGE_DESCRIPTION "Flip a knife from table to table with one tap: it spins, lands on
its blade and sticks, cuts the fruit on its way, and must never fall on
the ground or on its handle. Thirty levels, a finish table that pays
coins, and a shop of knives. Runs in a window, or headless with a bot
that plays (carvex --autoplay).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: SDL_mixer and SDL_image by windowed runs
# (sound, images), libcurl by the first web request (resource updates; CURLOPT_PROTOCOLS_STR
# needs 7.85).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-mixer-2.0-0 (>= 2.6.0), libsdl2-image-2.0-0 (>= 2.6.0), libcurl4 (>= 7.85.0)")
# The JVM is needed only for --host jvm.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "default-jre-headless")
set(CPACK_STRIP_FILES ON)
include(CPack)
