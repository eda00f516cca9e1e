// The window's own controls under the mouse and keyboard: the compressor switches, and values typed into the Detail
// and Drive labels.
#include "tests/editor/EditorWindowFixture.h"

#include "engine/ParameterIds.h"

namespace
{
using lumo::test::EditorOnScreen;
using lumo::test::waitUntil;

TEST_F (EditorOnScreen, TheTypeSwitchStepsThroughTheFourTypesAndBack)
{
    openEditor();
    auto& type = button ("compressorTypeButton");
    auto& mode = dynamic_cast<juce::AudioParameterChoice&> (parameter (ParamIds::mode));

    for (const auto* expected : { "two", "one", "zero", "three" })
    {
        driver.click (type);
        EXPECT_EQ (type.getButtonText(), juce::String (expected));
    }

    EXPECT_EQ (mode.getIndex(), 0); // "0C" steps on to "3A"
    EXPECT_FALSE (type.getToggleState());
}

TEST_F (EditorOnScreen, TheKneeAndDetectorSwitchesNameWhatTheyDo)
{
    openEditor();
    const auto raw = [this] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };

    driver.click (button ("kneeButton"));
    EXPECT_EQ (raw (ParamIds::kneeHard), 1.0f);
    EXPECT_EQ (button ("kneeButton").getButtonText(), "soft");

    driver.click (button ("detectorButton"));
    EXPECT_EQ (raw (ParamIds::detectorPeak), 0.0f);
    EXPECT_EQ (button ("detectorButton").getButtonText(), "rms");

    driver.click (button ("detectorButton"));
    EXPECT_EQ (button ("detectorButton").getButtonText(), "peak");
}

struct TypedCase
{
    const char* label;
    const char* slider;
    const char* typed;
    double proportion; // of the slider's travel afterwards
};

TEST_F (EditorOnScreen, ValuesTypedIntoTheLabelsSetTheirSliders)
{
    openEditor();

    const TypedCase cases[] = {
        { "detailLabel", "detailSlider", "3 dB", 0.5 },
        { "detailLabel", "detailSlider", "25%", 0.25 },
        { "detailLabel", "detailSlider", "9", 1.0 },
        { "detailLabel", "detailSlider", "abc", 1.0 }, // no number: the value stays
        { "driveLabel", "driveSlider", "25", 0.25 },
        { "driveLabel", "driveSlider", "50%", 0.5 },
        { "driveLabel", "driveSlider", "1,5", 0.015 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto& field = label (c.label);
        driver.doubleClick (field);
        ASSERT_TRUE (waitUntil ([&] { return field.getCurrentTextEditor() != nullptr; }));
        EXPECT_TRUE (field.getCurrentTextEditor()->getText().isEmpty()); // an empty field for the new value

        driver.type (*editor, c.typed);
        driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (waitUntil ([&] { return field.getCurrentTextEditor() == nullptr; }));

        auto& target = slider (c.slider);
        EXPECT_NEAR (target.valueToProportionOfLength (target.getValue()), c.proportion, 1.0e-9);
        EXPECT_NE (target.getDisplayPhase(), 0); // the value is on show
    }

    // The parameter follows at once, through the slider's attachment.
    EXPECT_NEAR (processor.apvts.getRawParameterValue (ParamIds::drive)->load(), 0.015f, 1.0e-6f);
}

TEST_F (EditorOnScreen, AValueBeingTypedSurvivesTheValueDisplayAndAutomation)
{
    openEditor();
    auto& detail = slider ("detailSlider");
    auto& field = label ("detailLabel");

    // A drag starts the slider's value display in the label; the user double-clicks the label while it shows.
    driver.drag (detail, { 17, 150 }, { 17, 120 }, 3);
    ASSERT_TRUE (waitUntil ([&] { return detail.getValueAlpha() > 0.99f; }));
    driver.doubleClick (field);
    ASSERT_TRUE (waitUntil ([&] { return field.getCurrentTextEditor() != nullptr; }));
    driver.type (*editor, "3");

    // The display moves on and the host automates Detail meanwhile: the field stays open with what was typed.
    setFromAnotherThread (ParamIds::detail, 8.0f);
    settle (400); // the automation reaches the window at its next message
    ASSERT_NE (field.getCurrentTextEditor(), nullptr) << "the typed value was dropped";
    EXPECT_EQ (field.getCurrentTextEditor()->getText(), "3");
    EXPECT_FLOAT_EQ (field.getAlpha(), 1.0f);

    driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitUntil ([&] { return field.getCurrentTextEditor() == nullptr; }));
    EXPECT_DOUBLE_EQ (detail.getValue(), 5.0);
    EXPECT_NE (detail.getDisplayPhase(), 0);
    EXPECT_TRUE (waitUntil ([&] { return field.getText() == "3.00 dB"; }));
}

TEST_F (EditorOnScreen, EscapeInALabelKeepsTheValueAndShowsIt)
{
    openEditor();
    set (ParamIds::detail, 2.0f);
    auto& field = label ("detailLabel");

    driver.doubleClick (field);
    ASSERT_TRUE (waitUntil ([&] { return field.getCurrentTextEditor() != nullptr; }));
    driver.type (*editor, "4");
    driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (waitUntil ([&] { return field.getCurrentTextEditor() == nullptr; }));

    EXPECT_DOUBLE_EQ (slider ("detailSlider").getValue(), 2.0);
    EXPECT_NE (slider ("detailSlider").getDisplayPhase(), 0);
    EXPECT_TRUE (waitUntil ([&] { return field.getText() == "detail"; })); // the name comes back
}
} // namespace
