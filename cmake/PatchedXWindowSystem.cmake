# JUCE's X11 window code (juce_gui_basics) with two patches of ours, each saying why: the requests that name windows
# which may already be gone (the host's, or ours gone with the host's) run with their X errors caught, so that none
# reaches the host's X error handler (patches/juce-gui-basics-x-error-trap.patch); and a gsettings that does not
# answer in time is ended and reaped instead of staying a zombie in the host
# (patches/juce-gui-basics-reap-gsettings.patch, applied after the first). Compiled into everything built here that
# uses juce_gui_basics, the plug-in among them, in place of the installed file. The patched copy lives in the build
# tree only; the configure step stops with an error when a patch no longer applies to the installed JUCE.
include (${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

function (lumo_use_patched_x_window_system)
    lumo_use_patched_module (juce_gui_basics
        FILES native/x11/juce_linux_XWindowSystem.cpp
        PATCHES "${PROJECT_SOURCE_DIR}/patches/juce-gui-basics-x-error-trap.patch"
                "${PROJECT_SOURCE_DIR}/patches/juce-gui-basics-reap-gsettings.patch")
endfunction()
