# Copies installed JUCE files into a staging folder of the build tree and applies our patches (patches/) to the
# copies there. JUCE ships its files with CRLF line endings and the patches are written against LF, so the copies are
# made LF. The configure step stops with an error when a patch no longer applies to the installed JUCE.
#
#   lumo_patch_juce_files (STAGING dir FILES source relativeCopy [source relativeCopy ...] PATCHES patch ...)
function (lumo_patch_juce_files)
    cmake_parse_arguments (PARSE_ARGV 0 arg "" "STAGING" "FILES;PATCHES")

    find_program (LUMO_PATCH_EXECUTABLE patch)
    if (NOT LUMO_PATCH_EXECUTABLE)
        message (FATAL_ERROR "The plug-in needs 'patch' to build its copies of JUCE's files (apt-get install patch)")
    endif()

    set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_PATCHES})
    file (REMOVE_RECURSE "${arg_STAGING}")
    set (sources)

    while (arg_FILES)
        list (POP_FRONT arg_FILES source copy)
        list (APPEND sources "${source}")
        set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
        file (READ "${source}" sourceText)
        string (REPLACE "\r\n" "\n" sourceText "${sourceText}")
        file (WRITE "${arg_STAGING}/${copy}" "${sourceText}")
    endwhile()

    foreach (patchFile IN LISTS arg_PATCHES)
        execute_process (
            COMMAND "${LUMO_PATCH_EXECUTABLE}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -i "${patchFile}"
            WORKING_DIRECTORY "${arg_STAGING}"
            RESULT_VARIABLE patchResult
            OUTPUT_VARIABLE patchOutput
            ERROR_VARIABLE patchOutput)
        if (NOT patchResult EQUAL 0)
            list (JOIN sources "\n  " sourceList)
            message (FATAL_ERROR "${patchFile} does not apply to\n  ${sourceList}\n${patchOutput}\n"
                "This JUCE is not the one the patch was written for: carry its change over by hand.")
        endif()
    endforeach()
endfunction()

# Hands whatever links target the copy of one of the module's translation units instead of the installed file.
function (lumo_replace_interface_source target installedSource copiedSource)
    get_target_property (sources ${target} INTERFACE_SOURCES)
    list (FIND sources "${installedSource}" index)
    if (index LESS 0)
        message (FATAL_ERROR "${target} no longer lists ${installedSource}")
    endif()
    list (REMOVE_AT sources ${index})
    list (APPEND sources "${copiedSource}")
    set_target_properties (${target} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
