# Fails when an #include "..." in our sources points the wrong way between the folders.
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckIncludeDirections.cmake
#
# The product's folders are layers, each including only those below it (the editor's processor aside):
#   engine/      nothing of ours above it
#   resources/   nothing of ours above it (the embedded images, fonts and presets)
#   state/       engine/, resources/
#   ui/          engine/, state/, resources/
#   editor/      engine/, state/, resources/, ui/, and plugin/: JUCE's editor is built on its processor
#   plugin/      everything: the processor owns the subsystems and creates the editor
#   tools/       everything of the product, never tests/
#   bench/       everything of the product and tools/, and tests/support/: a developer's program, never shipped, that
#                runs the window on the same private X server and temporary HOME the window tests use
#
# Tests follow the arrows of what they test. tests/<folder>/ may include what <folder>/ may, its own folder and
# tests/support/. Besides:
#   tests/engine/ and tests/state/ may include plugin/: the processor is their harness, which builds the parameters
#                and the state exactly as a host sees them. A test about the plug-in as a whole lives in tests/plugin/.
#   tests/support/ (fixtures) may include any product folder, since a fixture may need the whole processor.
#   tests/host/, tests/tools/ and tests/sanitizers/ test the built programs from outside: any product folder and
#                tools/; the sanitizer tests also start their children through the lumo-host tests' process
#                runner in tests/tools/.
#   tests/patches/ tests our patches to JUCE's own code, on JUCE alone: none of the product's folders.
# Only direct includes are checked. A quoted include without one of our folders in front is looked up beside the
# including file first. A file in a folder that has no rule here fails, so a new folder gets its arrows on purpose.

cmake_minimum_required (VERSION 3.22)

if (NOT SOURCE_DIR)
    get_filename_component (SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set (product engine resources state ui editor plugin)
set (ourFolders ${product} tools bench tests)

set (allowed_engine engine)
set (allowed_resources resources)
set (allowed_state state engine resources)
set (allowed_ui ui engine state resources)
set (allowed_editor editor ui engine state resources plugin)
set (allowed_plugin ${product})
set (allowed_tools ${product} tools)
set (allowed_bench ${product} tools tests/support)
set (allowed_tests/support ${product} tests/support)
set (allowed_tests/engine ${allowed_engine} plugin tests/engine tests/support)
set (allowed_tests/resources ${allowed_resources} tests/resources tests/support)
set (allowed_tests/state ${allowed_state} plugin tests/state tests/support)
set (allowed_tests/ui ${allowed_ui} tests/ui tests/support)
set (allowed_tests/editor ${allowed_editor} tests/editor tests/support)
set (allowed_tests/plugin ${allowed_plugin} tests/plugin tests/support)
set (allowed_tests/tools ${product} tools tests/tools tests/support)
set (allowed_tests/host ${product} tools tests/host tests/support)
set (allowed_tests/sanitizers ${product} tools tests/sanitizers tests/tools tests/support)
set (allowed_tests/patches tests/patches tests/support)

# The layer a path below SOURCE_DIR belongs to ("engine", "tests/ui", ...), or "" when it is none of ours.
function (lumo_layer_of relativePath outVariable)
    set (layer "")
    if (relativePath MATCHES "^tests/([^/]+)/")
        set (layer "tests/${CMAKE_MATCH_1}")
    elseif (relativePath MATCHES "^([^/]+)/")
        if (CMAKE_MATCH_1 IN_LIST ourFolders)
            set (layer "${CMAKE_MATCH_1}")
        endif()
    endif()
    set (${outVariable} "${layer}" PARENT_SCOPE)
endfunction()

set (globs)
foreach (folder IN LISTS ourFolders)
    list (APPEND globs "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.cpp")
endforeach()
file (GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" ${globs})
list (SORT sources)

set (failures 0)
set (checkedIncludes 0)
foreach (source IN LISTS sources)
    lumo_layer_of ("${source}" sourceLayer)
    if (NOT DEFINED allowed_${sourceLayer})
        message (NOTICE "${source}: the folder ${sourceLayer}/ has no include rule in ${CMAKE_CURRENT_LIST_FILE}")
        math (EXPR failures "${failures} + 1")
        continue()
    endif()

    get_filename_component (sourceFolder "${SOURCE_DIR}/${source}" DIRECTORY)
    file (STRINGS "${SOURCE_DIR}/${source}" includeLines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach (line IN LISTS includeLines)
        if (NOT line MATCHES "\"([^\"]+)\"")
            continue()
        endif()
        set (included "${CMAKE_MATCH_1}")
        math (EXPR checkedIncludes "${checkedIncludes} + 1")

        lumo_layer_of ("${included}" includedLayer)
        if (includedLayer STREQUAL "" AND EXISTS "${sourceFolder}/${included}")
            get_filename_component (resolved "${sourceFolder}/${included}" ABSOLUTE)
            file (RELATIVE_PATH resolved "${SOURCE_DIR}" "${resolved}")
            lumo_layer_of ("${resolved}" includedLayer)
        endif()
        if (includedLayer STREQUAL "")
            continue() # not ours: a generated or system header
        endif()

        if (NOT includedLayer IN_LIST allowed_${sourceLayer})
            string (REPLACE ";" ", " allowedText "${allowed_${sourceLayer}}")
            message (NOTICE "${source}: includes \"${included}\"; ${sourceLayer}/ may include only ${allowedText}")
            math (EXPR failures "${failures} + 1")
        endif()
    endforeach()
endforeach()

list (LENGTH sources numSources)
if (failures GREATER 0)
    message (FATAL_ERROR "${failures} include(s) point the wrong way or come from a folder without rules")
endif()
message (STATUS "${checkedIncludes} includes in ${numSources} files point the right way")
