# `cmake --install <build> --prefix P` lays out the bundle as the build tree has it, under
# P/lib/korvex (the program beside Profiles/, Data/ and the ffmpeg/bin links to the tools found
# on PATH), with P/bin/korvex linking to the program and the desktop file and icon under P/share.
set(KORVEX_INSTALL_DIR lib/korvex)

install(TARGETS Korvex korvex-supervisor RUNTIME DESTINATION ${KORVEX_INSTALL_DIR})
# From the sources, not the bundle: the bundle's Data/ holds what runs from the build tree wrote.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Profiles/ DESTINATION ${KORVEX_INSTALL_DIR}/Profiles
    PATTERN ".*" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Data/ DESTINATION ${KORVEX_INSTALL_DIR}/Data
    PATTERN ".*" EXCLUDE)
# The links keep pointing at the tools themselves.
install(DIRECTORY ${KORVEX_BUNDLE_DIR}/ffmpeg DESTINATION ${KORVEX_INSTALL_DIR})

# A relative link, so that the installed tree can be moved as a whole.
set(KORVEX_INSTALL_STAGE ${CMAKE_BINARY_DIR}/install-stage)
file(MAKE_DIRECTORY ${KORVEX_INSTALL_STAGE})
file(CREATE_LINK ../${KORVEX_INSTALL_DIR}/Korvex ${KORVEX_INSTALL_STAGE}/korvex SYMBOLIC)
install(FILES ${KORVEX_INSTALL_STAGE}/korvex DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/src/app/images/Media64.png
    DESTINATION share/icons/hicolor/64x64/apps RENAME korvex.png)
configure_file(${CMAKE_SOURCE_DIR}/cmake/InstallDesktopFile.cmake.in
    ${KORVEX_INSTALL_STAGE}/InstallDesktopFile.cmake @ONLY)
install(SCRIPT ${KORVEX_INSTALL_STAGE}/InstallDesktopFile.cmake)
