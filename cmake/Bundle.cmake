# Lays out the program's bundle: Profiles/, Data/ and ffmpeg/bin/ links to the tools on PATH.
find_program(KORVEX_FFMPEG ffmpeg)
find_program(KORVEX_FFPROBE ffprobe)
find_program(KORVEX_FFPLAY ffplay)

file(MAKE_DIRECTORY ${KORVEX_BUNDLE_DIR}/ffmpeg/bin ${KORVEX_BUNDLE_DIR}/Data)
foreach(tool ffmpeg ffprobe ffplay)
    string(TOUPPER ${tool} upper)
    if(KORVEX_${upper})
        file(CREATE_LINK ${KORVEX_${upper}} ${KORVEX_BUNDLE_DIR}/ffmpeg/bin/${tool} SYMBOLIC)
    else()
        message(WARNING "${tool} not found on PATH: the shipped profiles will not run")
    endif()
endforeach()

file(GLOB_RECURSE KORVEX_PROFILE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Profiles/*)
file(GLOB_RECURSE KORVEX_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Data/*)
add_custom_target(korvex_bundle ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVEX_BUNDLE_DIR}/Profiles
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/Profiles
            ${KORVEX_BUNDLE_DIR}/Profiles
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/Data ${KORVEX_BUNDLE_DIR}/Data
    DEPENDS ${KORVEX_PROFILE_FILES} ${KORVEX_DATA_FILES}
    COMMENT "Laying out the program bundle")
