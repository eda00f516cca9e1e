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

# Compiles a module's translation unit, in everything that links the module, with patched copies of some of its files
# beside it in place of the installed ones (paths relative to the module's folder, each patch in patches/ saying why).
#
#   lumo_use_patched_module (module FILES relativePath [relativePath ...] PATCHES patch [patch ...])
function (lumo_use_patched_module module)
    cmake_parse_arguments (PARSE_ARGV 1 arg "" "" "FILES;PATCHES")
    set (moduleDir "${JUCE_MODULES_DIR}/${module}")
    set (moduleSource "${moduleDir}/${module}.cpp")
    string (REPLACE "_" "-" folder "${module}")
    set (stagingDir "${CMAKE_BINARY_DIR}/${folder}/staging")
    set (copyDir "${CMAKE_BINARY_DIR}/${folder}/${module}")

    set (fileArguments)
    foreach (file IN LISTS arg_FILES)
        list (APPEND fileArguments "${moduleDir}/${file}" "${file}")
    endforeach()
    lumo_patch_juce_files (STAGING "${stagingDir}" FILES ${fileArguments} PATCHES ${arg_PATCHES})

    # The module's translation unit names the patched files it finds beside it: a build tree that compiled it while
    # it found the installed file instead recompiles it once a file joins the list, not only when a file changes.
    file (READ "${moduleSource}" moduleText)
    list (JOIN arg_FILES " " patchedList)
    file (WRITE "${stagingDir}/${module}.cpp" "// With our patched ${patchedList} beside it\n${moduleText}")

    # copied only when changed, so a configure run does not rebuild the module; a copy no longer patched goes, or the
    # module would still find it beside itself
    foreach (copy IN LISTS arg_FILES ITEMS ${module}.cpp)
        configure_file ("${stagingDir}/${copy}" "${copyDir}/${copy}" COPYONLY)
    endforeach()
    file (GLOB_RECURSE copies RELATIVE "${copyDir}" "${copyDir}/*")
    list (REMOVE_ITEM copies ${arg_FILES} ${module}.cpp)
    foreach (copy IN LISTS copies)
        file (REMOVE "${copyDir}/${copy}")
    endforeach()

    # The module's target hands its translation unit to whatever links it: hand it the copy instead. The copy's
    # includes of the patched files find them beside it; its other includes resolve in the installed module.
    lumo_replace_interface_source (${module} "${moduleSource}" "${copyDir}/${module}.cpp")
    target_include_directories (${module} INTERFACE "${moduleDir}")
endfunction()
