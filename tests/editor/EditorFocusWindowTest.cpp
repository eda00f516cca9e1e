// Keyboard focus while the window follows automation: every parameter change restacks the window and brings the
// info panel and an open dialog to the front. That must never pull the focus out of a field the user is typing in,
// out of the dialog, or out of another window.
#include "tests/editor/EditorWindowFixture.h"

#include "engine/ParameterIds.h"

namespace
{
using lumo::test::EditorOnScreen;
using lumo::test::waitUntil;

struct FocusWithInfoPanel : EditorOnScreen
{
    void SetUp() override
    {
        EditorOnScreen::SetUp();
        processor.apvts.state.setProperty ("uiInfoPanelVisible", true, nullptr);
        openEditor();
        ASSERT_TRUE (part ("infoPanel").isShowing());
    }

    /** Automation of a knob and of a switch, as a host plays them back while the user types. */
    void automate()
    {
        setFromAnotherThread (ParamIds::threshold, -30.0f);
        setFromAnotherThread (ParamIds::kneeHard, 1.0f);
        ASSERT_TRUE (waitUntil ([this] { return ! editor->isUpdatePending(); })) << "the window never took them in";
    }
};

TEST_F (FocusWithInfoPanel, AValueBeingTypedKeepsTheFocusWhileAutomationPlays)
{
    auto& detail = label ("detailLabel");
    driver.doubleClick (detail);
    ASSERT_TRUE (waitUntil ([&] { return detail.getCurrentTextEditor() != nullptr; }));
    auto* field = detail.getCurrentTextEditor();
    ASSERT_TRUE (waitUntil ([&] { return field->hasKeyboardFocus (true); }));

    automate();

    ASSERT_EQ (detail.getCurrentTextEditor(), field) << "the edit was dropped";
    EXPECT_TRUE (field->hasKeyboardFocus (true));

    driver.type (*editor, "3");
    driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
    // The field reports Return through a posted message; 3 dB is half the slider.
    EXPECT_TRUE (waitUntil ([&] { return slider ("detailSlider").getValue() == 5.0; }))
        << slider ("detailSlider").getValue();
}

TEST_F (FocusWithInfoPanel, AFieldInsideAnOpenDialogKeepsTheFocus)
{
    struct Dialog : juce::Component
    {
        Dialog()
        {
            setWantsKeyboardFocus (true); // as a dialog host: it takes the keys no child uses
            addAndMakeVisible (field);
            field.setBounds (300, 200, 200, 30);
        }

        juce::TextEditor field;
    } dialog;

    editor->addAndMakeVisible (dialog);
    EditorTestAccess::setCurrentDialog (*editor, &dialog);
    EditorTestAccess::refreshZOrder (*editor);
    dialog.field.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([&] { return dialog.field.hasKeyboardFocus (false); }));

    automate();

    EXPECT_TRUE (dialog.field.hasKeyboardFocus (false));
    EXPECT_EQ (dialog.getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->getChildren().getLast(), &dialog); // over everything

    driver.type (*editor, "cab"); // letters that would be window commands
    EXPECT_EQ (dialog.field.getText(), "cab");
}

TEST_F (FocusWithInfoPanel, AnotherWindowKeepsTheFocus)
{
    juce::TextButton elsewhere ("elsewhere");
    elsewhere.setSize (100, 30);
    elsewhere.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    elsewhere.setVisible (true);
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([&] { return elsewhere.hasKeyboardFocus (false); }));

    automate();

    EXPECT_TRUE (elsewhere.hasKeyboardFocus (false));
    elsewhere.removeFromDesktop();
}

TEST_F (FocusWithInfoPanel, FocusElsewhereInTheWindowStillMovesIntoTheOpenPanel)
{
    editor->grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([&] { return editor->hasKeyboardFocus (false); }));

    automate();

    EXPECT_TRUE (waitUntil ([this] {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && part ("infoPanel").isParentOf (focused);
    }));
}
} // namespace
