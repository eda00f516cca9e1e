# JUCE's X11 window code (juce_gui_basics) with a patch of ours (patches/juce-gui-basics-x-error-trap.patch says why):
# the requests that name windows which may already be gone (the host's, or ours gone with the host's) run with their X
# errors caught, so that none reaches the host's X error handler. Compiled into everything built here that uses
# juce_gui_basics, the plug-in among them, in place of the installed file. The patched copy lives in the build tree
# only; the configure step stops with an error when the patch no longer applies to the installed JUCE.
include (${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

function (lumo_use_patched_x_window_system)
    lumo_use_patched_module (juce_gui_basics
        FILES native/x11/juce_linux_XWindowSystem.cpp
        PATCHES "${PROJECT_SOURCE_DIR}/patches/juce-gui-basics-x-error-trap.patch")
endfunction()
