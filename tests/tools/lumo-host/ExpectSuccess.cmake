# Runs a command and passes only when it exits with status 0 and its output (standard output and error together)
# matches PATTERN. A pass on the output alone would miss a sanitizer's report printed after the expected text.
#
#   cmake -DPATTERN=<regex> -P ExpectSuccess.cmake -- <program> [arguments...]
if (NOT DEFINED PATTERN)
    message (FATAL_ERROR "usage: cmake -DPATTERN=<regex> -P ExpectSuccess.cmake -- <program> [arguments...]")
endif()

set (command)
set (afterSeparator FALSE)
math (EXPR lastArgument "${CMAKE_ARGC} - 1")
foreach (i RANGE ${lastArgument})
    if (afterSeparator)
        list (APPEND command "${CMAKE_ARGV${i}}")
    elseif ("${CMAKE_ARGV${i}}" STREQUAL "--")
        set (afterSeparator TRUE)
    endif()
endforeach()
if (NOT command)
    message (FATAL_ERROR "no command given after --")
endif()

execute_process (COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message ("${output}")

# The verdicts go out as plain lines first: CMake wraps an error's text, which would split them.
if (NOT status STREQUAL "0")
    list (GET command 0 program)
    message ("${program} exited with status ${status}, not 0")
    message (FATAL_ERROR "wrong exit status")
endif()
if (NOT output MATCHES "${PATTERN}")
    message ("the output does not match: ${PATTERN}")
    message (FATAL_ERROR "wrong output")
endif()
