# Runs the layering check on a small tree that breaks each rule once and expects each break to
# be reported, and nothing else.
execute_process(
    COMMAND ${CMAKE_COMMAND} -DLAYERS=${CMAKE_CURRENT_LIST_DIR}/fixture/layers.txt
            -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/fixture -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree that breaks the layering:\n${output}")
endif()
set(expected
    "high/H.cpp: low does not export \"B.h\""
    "high/H.cpp: \"A.h\" does not name the layer it belongs to"
    "low/L.cpp: low does not depend on high (\"high/H.h\")"
    "low/A.h: exported, but includes \"D.h\", which low does not export"
    "low exports \"C.h\", which no other layer needs"
    "5 fault(s) in the layering")
foreach(line IN LISTS expected)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "missing \"${line}\" in:\n${output}")
    endif()
endforeach()
string(REGEX MATCHALL "\n[a-z]+[/ ][^\n]*" reported "\n${output}")
list(LENGTH reported count)
if(NOT count EQUAL 5)
    message(FATAL_ERROR "expected five faults, got ${count}:\n${output}")
endif()
