# One interface target that every target of ours links: standard, warnings, Qt safety defines
# and the sanitizer switches.
add_library(korvex_config INTERFACE)
target_compile_features(korvex_config INTERFACE cxx_std_20)
target_compile_options(korvex_config INTERFACE -Wall -Wextra $<$<BOOL:${KORVEX_WERROR}>:-Werror>)
target_compile_definitions(korvex_config INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT
    KORVEX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KORVEX_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KORVEX_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    KORVEX_VERSION_TWEAK=${PROJECT_VERSION_TWEAK})

if(KORVEX_SANITIZE)
    target_compile_options(korvex_config INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(korvex_config INTERFACE -fsanitize=address,undefined)
endif()
if(KORVEX_TSAN)
    target_compile_options(korvex_config INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(korvex_config INTERFACE -fsanitize=thread)
endif()

# korvex_library(NAME SOURCES ... DEPS ...): one static library per source folder.
function(korvex_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC korvex_config ${ARG_DEPS})
endfunction()

if(KORVEX_FUZZ)
    # Instrument our libraries for coverage; the fuzz targets link the fuzzer's main themselves.
    target_compile_options(korvex_config INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(korvex_config INTERFACE -fsanitize=address,undefined)
endif()
