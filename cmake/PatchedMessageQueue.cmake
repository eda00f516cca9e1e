# JUCE's message queue on Linux (juce_events) with the queue keeping its storage (the patch in patches/ says why),
# compiled into everything built here that uses juce_events, the plug-in among them, in place
# of the installed file. The patched copy lives in the build tree only; the configure step stops with an error when
# the patch no longer applies to the installed JUCE.
include (${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

function (lumo_use_patched_message_queue)
    set (moduleDir "${JUCE_MODULES_DIR}/juce_events")
    set (moduleSource "${moduleDir}/juce_events.cpp")
    set (stagingDir "${CMAKE_BINARY_DIR}/juce-events/staging")
    set (copyDir "${CMAKE_BINARY_DIR}/juce-events/juce_events")

    lumo_patch_juce_files (STAGING "${stagingDir}"
        FILES "${moduleDir}/native/juce_linux_Messaging.cpp" native/juce_linux_Messaging.cpp
        PATCHES "${PROJECT_SOURCE_DIR}/patches/juce-events-message-queue.patch")

    # copied only when changed, so a configure run does not rebuild the module
    configure_file ("${stagingDir}/native/juce_linux_Messaging.cpp" "${copyDir}/native/juce_linux_Messaging.cpp"
        COPYONLY)
    configure_file ("${moduleSource}" "${copyDir}/juce_events.cpp" COPYONLY)

    # The module's target hands its translation unit to whatever links it: hand it the copy instead. The copy's
    # include of "native/juce_linux_Messaging.cpp" finds the patched file beside it; its other includes resolve in
    # the installed module.
    lumo_replace_interface_source (juce_events "${moduleSource}" "${copyDir}/juce_events.cpp")
    target_include_directories (juce_events INTERFACE "${moduleDir}")
endfunction()
