// The window as it opens: where every part sits, what it shows for the processor's state, and the state it opens on.
#include "tests/editor/EditorWindowFixture.h"

#include "engine/ParameterIds.h"

namespace
{
using lumo::test::EditorOnScreen;

// One row of the placement table: a part's name, the name of the component that must hold it, and
// its bounds in that parent's own coordinates.
struct Placement
{
    const char* name;
    const char* parent; // "editor", "infoPanel", "developerPanel" or "aboutPanel"
    // Relative to the parent, so hpfKnob at (16, 224) lies inside the info panel's 240 x 360 area,
    // not at that point of the window.
    juce::Rectangle<int> bounds;
};

// Every part of the window, at the size it always has.
const Placement placements[] = {
    { "previousPresetButton", "editor", { 172, 15, 34, 34 } },
    { "presetDisplay", "editor", { 206, 15, 356, 34 } },
    { "nextPresetButton", "editor", { 562, 15, 34, 34 } },
    { "slotAButton", "editor", { 608, 15, 34, 34 } },
    { "slotBButton", "editor", { 642, 15, 34, 34 } },
    { "infoButton", "editor", { 688, 15, 34, 34 } },
    { "bypassButton", "editor", { 734, 15, 50, 34 } },
    { "thresholdKnob", "editor", { 48, 128, 112, 112 } },
    { "releaseKnob", "editor", { 176, 128, 112, 112 } },
    { "releaseCover", "editor", { 176, 128, 112, 112 } },
    { "inputKnob", "editor", { 48, 288, 112, 112 } },
    { "outputKnob", "editor", { 176, 288, 112, 112 } },
    { "clarityKnob", "editor", { 336, 128, 64, 64 } },
    { "toneKnob", "editor", { 336, 232, 64, 64 } },
    { "depthKnob", "editor", { 336, 336, 64, 64 } },
    { "detailSlider", "editor", { 430, 120, 35, 171 } },
    { "driveSlider", "editor", { 478, 120, 35, 171 } },
    { "detailLabel", "editor", { 416, 288, 64, 20 } },
    { "driveLabel", "editor", { 464, 288, 64, 20 } },
    { "kneeButton", "editor", { 544, 128, 64, 32 } },
    { "detectorButton", "editor", { 544, 176, 64, 32 } },
    { "compressorTypeButton", "editor", { 544, 224, 64, 32 } },
    { "releaseModeButton", "editor", { 544, 272, 64, 32 } },
    { "grMeter", "editor", { 648, 128, 48, 272 } },
    { "vuMeter", "editor", { 728, 128, 48, 272 } },
    { "bypassOverlay", "editor", { 0, 64, 832, 416 } },
    { "dismissOverlay", "editor", { 0, 0, 832, 480 } },
    { "modeBackground0", "editor", { 0, 0, 832, 480 } },
    { "modeBackground1", "editor", { 0, 0, 832, 480 } },
    { "modeBackground2", "editor", { 0, 0, 832, 480 } },
    { "logoHitBox", "editor", { 32, 0, 128, 64 } },
    { "infoPanel", "editor", { 584, 72, 240, 360 } },
    { "developerPanel", "editor", { 392, 192, 160, 144 } },
    { "aboutPanel", "editor", { 8, 72, 240, 288 } },
    { "dualMonoButton", "infoPanel", { 56, 24, 128, 32 } },
    { "safeButton", "infoPanel", { 56, 64, 128, 32 } },
    { "trafoButton", "infoPanel", { 56, 104, 128, 32 } },
    { "scHpfControl", "infoPanel", { 56, 144, 128, 32 } },
    { "autoGainButton", "infoPanel", { 56, 184, 128, 32 } },
    { "hpfKnob", "infoPanel", { 16, 224, 64, 64 } },
    { "mixKnob", "infoPanel", { 88, 224, 64, 64 } },
    { "lpfKnob", "infoPanel", { 160, 224, 64, 64 } },
    { "hpfLabel", "infoPanel", { 16, 296, 64, 16 } },
    { "mixLabel", "infoPanel", { 88, 296, 64, 16 } },
    { "lpfLabel", "infoPanel", { 160, 296, 64, 16 } },
    { "versionLabel", "infoPanel", { 16, 312, 192, 32 } },
    { "v3Button", "developerPanel", { 16, 20, 128, 32 } },
    { "debugLabel", "developerPanel", { 12, 57, 137, 80 } },
    { "manualButton", "aboutPanel", { 56, 152, 128, 32 } },
    { "websiteButton", "aboutPanel", { 56, 192, 128, 32 } },
    { "shortcutsButton", "aboutPanel", { 56, 232, 128, 32 } },
};

// Each row is checked against the live window: the part is looked up by name, its parent name is
// resolved to a component, and both the parent and the exact bounds must match.
TEST_F (EditorOnScreen, EveryPartSitsAtItsPlaceInItsParent)
{
    openEditor();
    // Checked first because every row assumes an 832 x 480 window; at any other size each row
    // would fail for that one cause.
    ASSERT_EQ (editor->getBounds().getWidth(), 832);
    ASSERT_EQ (editor->getBounds().getHeight(), 480);

    for (const auto& p : placements)
    {
        // Tags every failure in this pass with the row's name, so a single wrong row is easy to
        // find among about fifty.
        SCOPED_TRACE (p.name);
        auto& component = part (p.name);
        // "editor" names the window itself, and any other parent is found by name like a part; the
        // cast gives both branches of the conditional the same Component pointer type.
        auto* expectedParent =
            juce::String (p.parent) == "editor" ? static_cast<juce::Component*> (editor.get()) : &part (p.parent);
        EXPECT_EQ (component.getParentComponent(), expectedParent);
        EXPECT_EQ (component.getBounds(), p.bounds);
    }
}

// The veil starts at y 64, below the top bar, so a 60 px window leaves it 0 high rather than
// negative; widening to 900 then moves only the top bar's right end by 68 px.
TEST_F (EditorOnScreen, AWindowNoTallerThanTheTopBarLeavesTheBypassVeilNoHeight)
{
    openEditor();
    editor->setSize (832, 60);
    EXPECT_EQ (part ("bypassOverlay").getBounds(), juce::Rectangle<int> (0, 64, 832, 0));
    editor->setSize (900, 480); // only the right end of the top bar follows the width
    // 734 + 68 = 802: the bypass button keeps its 50 px width and shifts right with the window's
    // edge.
    EXPECT_EQ (part ("bypassButton").getBounds(), juce::Rectangle<int> (802, 15, 50, 34));
    // The preset display keeps its left edge at 206 and grows by the same 68 px, 356 + 68 = 424,
    // so its right end stays beside the shifted buttons.
    EXPECT_EQ (part ("presetDisplay").getBounds(), juce::Rectangle<int> (206, 15, 424, 34));
    // The knobs do not follow the width at all.
    EXPECT_EQ (part ("thresholdKnob").getBounds(), juce::Rectangle<int> (48, 128, 112, 112));
}

// A processor that has never been touched must show its default parameters through every caption,
// knob readout, label and toggle.
TEST_F (EditorOnScreen, AFreshWindowShowsTheDefaultSettings)
{
    openEditor();

    const std::pair<const char*, const char*> captions[] = {
        { "kneeButton", "hard" },       { "detectorButton", "peak" }, { "compressorTypeButton", "three" },
        { "releaseModeButton", "man" }, { "safeButton", "SAFE" },     { "dualMonoButton", "STEREO" },
        { "infoButton", "+" },          { "bypassButton", "BYP" },    { "slotAButton", "A" },
        { "slotBButton", "B" },         { "trafoButton", "TRAFO" },   { "autoGainButton", "AUTO GAIN" },
    };

    // Each caption is compared as a juce::String; the streamed name identifies the failing button.
    for (const auto& [name, caption] : captions)
        EXPECT_EQ (button (name).getButtonText(), juce::String (caption)) << name;

    const std::pair<const char*, const char*> valueTexts[] = {
        { "thresholdKnob", "-18.0 dB" }, { "releaseKnob", "100 ms" },
        { "inputKnob", "0.0 dB" },       { "outputKnob", "0.0 dB" },
        { "clarityKnob", "0.00" },       { "toneKnob", "0.00" },
        { "depthKnob", "0.00" },         { "detailSlider", "0.00 dB" },
        { "driveSlider", "0%" },         { "hpfKnob", "OFF" },
        { "mixKnob", "100%" },           { "lpfKnob", "OFF" },
    };

    for (const auto& [name, text] : valueTexts)
    {
        auto& knob = slider (name);
        // Formatting the knob's current value through its own text function checks both the
        // default value and how it is written, e.g. threshold at -18 as "-18.0 dB".
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), juce::String (text)) << name;
    }

    EXPECT_EQ (label ("detailLabel").getText(), "detail");
    EXPECT_EQ (label ("driveLabel").getText(), "drive");
    EXPECT_TRUE (label ("versionLabel").getText().startsWith ("LUMO v1.3.4"));
    // The SAFE caption goes with modeIndex 1; OpensOnTheStateItFinds checks 2 for AGGRO.
    EXPECT_EQ ((int) button ("safeButton").getProperties()["modeIndex"], 1);
    EXPECT_TRUE (button ("trafoButton").getToggleState());
    EXPECT_FALSE (button ("bypassButton").getToggleState());
    EXPECT_TRUE (button ("dualMonoButton").isEnabled());

    // Every panel and overlay starts hidden, whatever bounds the placement table gives it.
    for (const auto* hidden :
         { "infoPanel", "aboutPanel", "developerPanel", "dismissOverlay", "bypassOverlay", "releaseCover" })
        EXPECT_FALSE (part (hidden).isVisible()) << hidden;

    for (int i = 0; i < 3; ++i) // "3A" lays no colour over the background
        EXPECT_LE (EditorTestAccess::modeBackground (*editor, i).getOpacity(), 0.001f);

    // Release is in manual mode ("man"), so the knob is not covered or disabled.
    EXPECT_TRUE (slider ("releaseKnob").isEnabled());
}

// These properties are read by the controls' looks to choose artwork and behaviour; the test pins
// their names and values.
TEST_F (EditorOnScreen, ControlsCarryThePropertiesTheirLooksRead)
{
    openEditor();

    for (const auto* name : { "thresholdKnob", "releaseKnob", "inputKnob", "outputKnob" })
        EXPECT_EQ (slider (name).getProperties()["knob_type"].toString(), "blueBig") << name;

    for (const auto* name : { "clarityKnob", "toneKnob", "depthKnob", "hpfKnob", "mixKnob", "lpfKnob" })
        EXPECT_EQ (slider (name).getProperties()["knob_type"].toString(), "whiteSmall") << name;

    for (const auto* name : { "hpfKnob", "mixKnob", "lpfKnob" })
        EXPECT_TRUE ((bool) slider (name).getProperties()["integerDisplay"]) << name;

    EXPECT_TRUE ((bool) button ("presetDisplay").getProperties()["isPresetDisplay"]);
    EXPECT_TRUE ((bool) button ("detectorButton").getProperties()["invertToggleVisual"]);
    EXPECT_EQ (button ("safeButton").getProperties()["role"].toString(), "clip");
    EXPECT_EQ (button ("manualButton").getProperties()["role"].toString(), "manual");
    EXPECT_EQ (button ("websiteButton").getProperties()["role"].toString(), "website");
    EXPECT_EQ (button ("shortcutsButton").getProperties()["role"].toString(), "shortcut");
    // Neither the preset display nor a knob takes keyboard focus.
    EXPECT_EQ (part ("presetDisplay").getWantsKeyboardFocus(), false);
    EXPECT_EQ (slider ("thresholdKnob").getWantsKeyboardFocus(), false);
}

TEST_F (EditorOnScreen, OpensOnTheStateItFinds)
{
    // Slot B live and edited, the info panel stored as open, bypassed, "0C", limiter "Aggro", automatic release.
    processor.switchToSlotB();
    // Set before openEditor, so the window must read the open panel from the stored state as it is
    // built.
    processor.apvts.state.setProperty ("uiInfoPanelVisible", true, nullptr);
    set (ParamIds::bypassOn, 1.0f);
    set (ParamIds::mode, 3.0f);
    set (ParamIds::safeMode, 2.0f);
    set (ParamIds::autoRelease, 1.0f);
    set (ParamIds::kneeHard, 1.0f);
    set (ParamIds::detectorPeak, 0.0f);
    // Every value is set before the window exists, so it has to show them from what it finds at
    // open, not from change notifications.
    openEditor();

    EXPECT_TRUE (part ("infoPanel").isVisible());
    EXPECT_TRUE (button ("infoButton").getToggleState());
    EXPECT_EQ (button ("infoButton").getButtonText(), "-") << "the caption a click on it would show";

    EXPECT_TRUE (part ("bypassOverlay").isVisible());
    // Checked with no wait: the veil opens at its full 0.8 at once.
    EXPECT_FLOAT_EQ (part ("bypassOverlay").getAlpha(), 0.8f);

    // Mode 3 shows "zero" and lights background 2: background n belongs to mode n + 1, and mode 0
    // has none.
    EXPECT_EQ (button ("compressorTypeButton").getButtonText(), "zero");
    EXPECT_FLOAT_EQ (EditorTestAccess::modeBackground (*editor, 2).getOpacity(), 1.0f); // purple, at once
    EXPECT_FLOAT_EQ (EditorTestAccess::modeBackground (*editor, 0).getOpacity(), 0.0f);

    EXPECT_EQ (button ("safeButton").getButtonText(), "AGGRO");
    EXPECT_EQ ((int) button ("safeButton").getProperties()["modeIndex"], 2);

    EXPECT_EQ (button ("releaseModeButton").getButtonText(), "auto");
    EXPECT_TRUE (part ("releaseCover").isVisible());
    EXPECT_FLOAT_EQ (part ("releaseCover").getAlpha(), 0.4f);
    EXPECT_FALSE (slider ("releaseKnob").isEnabled());

    // kneeHard at 1 shows "soft" and detectorPeak at 0 shows "rms", the same mapping the
    // automation caption cases use.
    EXPECT_EQ (button ("kneeButton").getButtonText(), "soft");
    EXPECT_EQ (button ("detectorButton").getButtonText(), "rms");

    // litSlot counts from zero, so 1 is slot B.
    EXPECT_EQ (litSlot(), 1) << "B is live, but its button is not the lit one";

    // After opening on slot B, the processor holds a base for both slots.
    EXPECT_TRUE (processor.hasSlotBase (0));
    EXPECT_TRUE (processor.hasSlotBase (1));
}

// On a mono bus layout the dual mono switch is disabled and reads MONO even when its parameter is
// on.
TEST_F (EditorOnScreen, AMonoLayoutDisablesDualMonoWhateverItHolds)
{
    processor.releaseResources();
    const auto mono = juce::AudioChannelSet::mono();
    // Asserted because every later check depends on the mono layout having been accepted.
    ASSERT_TRUE (processor.setBusesLayout ({ { mono }, { mono } }));
    // Turned on on purpose, so the MONO caption and off toggle cannot come from the parameter.
    set (ParamIds::dualMono, 1.0f);
    openEditor();

    auto& dualMono = button ("dualMonoButton");
    EXPECT_FALSE (dualMono.isEnabled());
    EXPECT_EQ (dualMono.getButtonText(), "MONO");
    EXPECT_FALSE (dualMono.getToggleState());

    // Writing 0 then 1 from another thread checks that automation neither relabels nor toggles the
    // disabled switch.
    setFromAnotherThread (ParamIds::dualMono, 0.0f);
    setFromAnotherThread (ParamIds::dualMono, 1.0f);
    settle(); // the window takes the changes in at its next message
    EXPECT_EQ (dualMono.getButtonText(), "MONO");
    EXPECT_FALSE (dualMono.getToggleState());
}
} // namespace
