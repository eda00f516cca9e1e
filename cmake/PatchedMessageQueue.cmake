# JUCE's messaging (juce_events) with two patches of ours, each in patches/ saying why: the message queue on Linux
# keeps its storage, and the message-manager lock's taker returns only once the message thread is done with the lock.
# Compiled into everything built here that uses juce_events, the plug-in among them, in place of the installed files.
# The patched copies live in the build tree only; the configure step stops with an error when a patch no longer
# applies to the installed JUCE.
include (${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

function (lumo_use_patched_message_queue)
    lumo_use_patched_module (juce_events
        FILES native/juce_linux_Messaging.cpp messages/juce_MessageManager.cpp
        PATCHES "${PROJECT_SOURCE_DIR}/patches/juce-events-message-queue.patch"
                "${PROJECT_SOURCE_DIR}/patches/juce-events-message-manager-lock.patch")
endfunction()
