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

# korvex_library(NAME SOURCES ... [HEADERS ...] DEPS ...): one static library per source folder.
# HEADERS are the headers that other layers may include; every other header is the folder's
# own. Includes name their layer ("engine/Transcoder.h"), so the include root is src/. Each
# library is recorded in the layers file that the layering test checks the includes against.
function(korvex_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES} ${ARG_HEADERS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC korvex_config ${ARG_DEPS})

    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(layers "")
    foreach(dep IN LISTS ARG_DEPS)
        if(dep MATCHES "^korvex_(.+)$")
            list(APPEND layers ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(JOIN layers "," layers)
    list(JOIN ARG_HEADERS "," headers)
    set_property(GLOBAL APPEND PROPERTY KORVEX_LAYERS "${name}|${folder}|${layers}|${headers}")
endfunction()

# Writes the layers recorded by korvex_library, one line per library.
function(korvex_write_layers file)
    get_property(layers GLOBAL PROPERTY KORVEX_LAYERS)
    list(JOIN layers "\n" text)
    file(WRITE ${file} "${text}\n")
endfunction()

if(KORVEX_FUZZ)
    # Instrument our libraries for coverage; the fuzz targets link the fuzzer's main themselves.
    target_compile_options(korvex_config INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(korvex_config INTERFACE -fsanitize=address,undefined)
endif()
