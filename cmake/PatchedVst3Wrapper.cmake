# JUCE's VST3 wrapper with two checks of ours on the state a host hands back, a fix that keeps the host's run loop
# for every view still open, the list flag on choice parameters, an audio thread free of heap calls and blocks longer
# than the host set up taken in slices (each patch in patches/ says why), compiled into the plug-in in place of the
# installed file. The wrapper's helpers in JUCE's juce_VST3Common.h are patched too: the patched wrapper includes its
# copy of that header from beside itself. The patched copies live in the build tree only; the configure step stops
# with an error when a patch no longer applies to the installed JUCE.
include (${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

function (lumo_use_patched_vst3_wrapper pluginTarget)
    set (clientDir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set (clientSource "${clientDir}/juce_audio_plugin_client_VST3.cpp")
    set (wrapperSource "${clientDir}/VST3/juce_VST3_Wrapper.cpp")
    set (commonSource "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
    set (patchFiles
        "${PROJECT_SOURCE_DIR}/patches/juce-vst3-wrapper-trailer-size.patch"
        "${PROJECT_SOURCE_DIR}/patches/juce-vst3-wrapper-private-data.patch"
        "${PROJECT_SOURCE_DIR}/patches/juce-vst3-wrapper-shared-run-loop.patch"
        "${PROJECT_SOURCE_DIR}/patches/juce-vst3-wrapper-choice-lists.patch"
        "${PROJECT_SOURCE_DIR}/patches/juce-vst3-wrapper-audio-thread-heap.patch"
        "${PROJECT_SOURCE_DIR}/patches/juce-vst3-wrapper-long-blocks.patch")
    set (stagingDir "${CMAKE_BINARY_DIR}/juce-vst3-wrapper/staging")
    set (copyDir "${CMAKE_BINARY_DIR}/juce-vst3-wrapper/juce_audio_plugin_client")
    set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${clientSource}")

    # The header goes beside the wrapper, where the patched wrapper's include finds it.
    lumo_patch_juce_files (STAGING "${stagingDir}"
        FILES "${wrapperSource}" VST3/juce_VST3_Wrapper.cpp "${commonSource}" VST3/juce_VST3Common.h
        PATCHES ${patchFiles})

    # copied only when changed, so a configure run does not rebuild the wrapper
    configure_file ("${stagingDir}/VST3/juce_VST3_Wrapper.cpp" "${copyDir}/VST3/juce_VST3_Wrapper.cpp" COPYONLY)
    configure_file ("${stagingDir}/VST3/juce_VST3Common.h" "${copyDir}/VST3/juce_VST3Common.h" COPYONLY)
    configure_file ("${clientSource}" "${copyDir}/juce_audio_plugin_client_VST3.cpp" COPYONLY)

    # JUCE's VST3 client target hands its translation unit to the plug-in: hand it the copy instead
    lumo_replace_interface_source (juce_audio_plugin_client_VST3 "${clientSource}"
        "${copyDir}/juce_audio_plugin_client_VST3.cpp")

    # the wrapper includes its neighbours as "../utility/...": let those resolve in the installed module
    target_include_directories ("${pluginTarget}" PRIVATE "${clientDir}/VST3")
endfunction()
