# Installing the game the way a Linux desktop expects it:
#   <prefix>/bin/carvex                          the game
#   <prefix>/share/carvex/Assets/                its content (found beside the executable at run time)
#   <prefix>/share/carvex/java/                  the desktop host classes for --host jvm
#   <prefix>/share/applications/carvex.desktop   the menu entry
#   <prefix>/share/icons/hicolor/NxN/apps/       the icon (drawn by tools/texgen)
# and a Debian package of the same through CPack (scripts/make_deb.sh).
include(GNUInstallDirs)

if(TARGET carvex)
  install(TARGETS carvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Assets DESTINATION ${CMAKE_INSTALL_DATADIR}/carvex)
if(CARVEX_HOST_CLASS_DIR)
  install(DIRECTORY ${CARVEX_HOST_CLASS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/carvex/java)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/carvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/Assets/Project/Textures/AppIcon/carvex-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME carvex.png)
endforeach()

set(CPACK_PACKAGE_NAME carvex)
set(CPACK_PACKAGE_VENDOR "Carvex")
set(CPACK_PACKAGE_CONTACT "Carvex developers <dev@carvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casual 3D knife-flipping game")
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
