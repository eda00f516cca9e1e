# JUCE's messaging (juce_events) with two patches of ours, each in patches/ saying why: the message queue on Linux
# keeps its storage, and the message-manager lock's taker returns only once the message thread is done with the lock.
# Compiled into everything built here that uses juce_events, the plug-in among them, in place of the installed files.
# The patched copies live in the build tree only; the configure step stops with an error when a patch no longer
# applies to the installed JUCE.
include (${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

function (lumo_use_patched_message_queue)
    set (moduleDir "${JUCE_MODULES_DIR}/juce_events")
    set (moduleSource "${moduleDir}/juce_events.cpp")
    set (stagingDir "${CMAKE_BINARY_DIR}/juce-events/staging")
    set (copyDir "${CMAKE_BINARY_DIR}/juce-events/juce_events")

    lumo_patch_juce_files (STAGING "${stagingDir}"
        FILES "${moduleDir}/native/juce_linux_Messaging.cpp" native/juce_linux_Messaging.cpp
              "${moduleDir}/messages/juce_MessageManager.cpp" messages/juce_MessageManager.cpp
        PATCHES "${PROJECT_SOURCE_DIR}/patches/juce-events-message-queue.patch"
                "${PROJECT_SOURCE_DIR}/patches/juce-events-message-manager-lock.patch")

    set (patchedFiles native/juce_linux_Messaging.cpp messages/juce_MessageManager.cpp)

    # The module's translation unit names the patched files it finds beside it: a build tree that compiled it while
    # it found the installed file instead recompiles it once a file joins the list, not only when a file changes.
    file (READ "${moduleSource}" moduleText)
    list (JOIN patchedFiles " " patchedList)
    file (WRITE "${stagingDir}/juce_events.cpp" "// With our patched ${patchedList} beside it\n${moduleText}")

    # copied only when changed, so a configure run does not rebuild the module; a copy no longer patched goes, or the
    # module would still find it beside itself
    foreach (copy IN LISTS patchedFiles ITEMS juce_events.cpp)
        configure_file ("${stagingDir}/${copy}" "${copyDir}/${copy}" COPYONLY)
    endforeach()
    file (GLOB_RECURSE copies RELATIVE "${copyDir}" "${copyDir}/*")
    list (REMOVE_ITEM copies ${patchedFiles} juce_events.cpp)
    foreach (copy IN LISTS copies)
        file (REMOVE "${copyDir}/${copy}")
    endforeach()

    # The module's target hands its translation unit to whatever links it: hand it the copy instead. The copy's
    # includes of "native/juce_linux_Messaging.cpp" and "messages/juce_MessageManager.cpp" find the patched files
    # beside it; its other includes resolve in the installed module.
    lumo_replace_interface_source (juce_events "${moduleSource}" "${copyDir}/juce_events.cpp")
    target_include_directories (juce_events INTERFACE "${moduleDir}")
endfunction()
