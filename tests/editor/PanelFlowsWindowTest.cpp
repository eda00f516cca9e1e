// The info, about and developer panels as a user opens and closes them, and the about panel's links.
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/FlowTestHelpers.h"

#include "editor/LinkOpener.h"
#include "engine/ParameterIds.h"

namespace
{
using lumo::test::EditorOnScreen;
using lumo::test::letterKey;
using lumo::test::liveValue;
using lumo::test::openWindowOn;
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;
using lumo::test::pumpUntilDelayedStepsHaveRun;
using lumo::test::waitUntil;

class PanelFlows : public EditorOnScreen
{
protected:
    void TearDown() override
    {
        EditorOnScreen::TearDown();
        settle(); // what the closed window left posted runs out before the next test
    }

    /** The host saves the project and opens it again in a fresh instance. */
    static std::unique_ptr<LUMOAudioProcessor> reopenedFrom (LUMOAudioProcessor& saved)
    {
        juce::MemoryBlock state;
        saved.getStateInformation (state);
        auto restored = std::make_unique<LUMOAudioProcessor>();
        restored->setStateInformation (state.getData(), (int) state.getSize());
        return restored;
    }

    bool flashedOver (juce::Component& target)
    {
        auto& flash = overlay ("buttonFlashOverlay");
        return flash.isVisible() && flash.getParentComponent() == target.getParentComponent()
               && flash.getBounds() == target.getBounds();
    }

    /** Visible and faded in. */
    static bool isShownInFull (const juce::Component& panel) { return panel.isVisible() && panel.getAlpha() > 0.99f; }

    void openAboutPanel()
    {
        driver.click (part ("logoHitBox"));
        ASSERT_TRUE (waitUntil ([this] { return isShownInFull (part ("aboutPanel")); }));
    }
};

TEST_F (PanelFlows, TheInfoPanelReopensAsTheUserLeftItAfterTheHostRestoresTheProject)
{
    openEditor();
    driver.click (button ("infoButton"));
    EXPECT_TRUE (part ("infoPanel").isVisible());
    EXPECT_EQ (button ("infoButton").getButtonText(), "-");
    EXPECT_TRUE (flashedOver (button ("infoButton")));
    settle();

    auto restored = reopenedFrom (processor);
    {
        auto window = openWindowOn (*restored);
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (EditorTestAccess::component (*window, "infoPanel").isVisible());
        EXPECT_TRUE (EditorTestAccess::button (*window, "infoButton").getToggleState());

        // Closed there, and closed after the next save and restore.
        driver.click (EditorTestAccess::button (*window, "infoButton"));
        EXPECT_FALSE (EditorTestAccess::component (*window, "infoPanel").isVisible());
        EXPECT_EQ (EditorTestAccess::button (*window, "infoButton").getButtonText(), "+");
        settle();
    }

    auto restoredAgain = reopenedFrom (*restored);
    auto window = openWindowOn (*restoredAgain);
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (EditorTestAccess::component (*window, "infoPanel").isVisible());
    EXPECT_FALSE (EditorTestAccess::button (*window, "infoButton").getToggleState());
}

TEST_F (PanelFlows, TheAboutPanelClosesOnAClickOutsideAndSwallowsTheClicksRightAfter)
{
    openEditor();
    openAboutPanel();
    EXPECT_TRUE (part ("dismissOverlay").isVisible());
    saveScreenshot ("about-panel");

    auto& knee = button ("kneeButton");
    const auto kneeBefore = liveValue (processor, ParamIds::kneeHard);

    driver.click (knee); // outside the panel: closes it and reaches nothing else
    EXPECT_FALSE (part ("aboutPanel").isVisible());
    EXPECT_EQ (liveValue (processor, ParamIds::kneeHard), kneeBefore);

    driver.click (knee); // a hurried second click lands on nothing either
    EXPECT_EQ (liveValue (processor, ParamIds::kneeHard), kneeBefore);
    EXPECT_FALSE (part ("aboutPanel").isVisible()) << "and does not reopen the panel";

    ASSERT_TRUE (pumpUntil ([this] { return ! part ("dismissOverlay").isVisible(); }));
    driver.click (knee);
    EXPECT_NE (liveValue (processor, ParamIds::kneeHard), kneeBefore) << "later clicks reach the controls again";
}

TEST_F (PanelFlows, TheTopBarStaysUsableWhileTheAboutPanelIsOpen)
{
    openEditor();
    openAboutPanel();

    driver.click (button ("slotBButton"));
    EXPECT_FALSE (processor.isSlotALive());
    EXPECT_TRUE (part ("aboutPanel").isVisible());

    driver.click (part ("logoHitBox")); // the logo, under the click catcher, shuts the panel too
    EXPECT_FALSE (part ("aboutPanel").isVisible());
}

TEST_F (PanelFlows, TheLinksOpenTheManualAndTheHomePageThroughTheOpener)
{
    juce::StringArray opened;
    LinkOpener::setOpener ([&opened] (const juce::URL& page) { opened.add (page.toString (true)); });

    openEditor();
    openAboutPanel();
    driver.click (button ("manualButton"));
    EXPECT_TRUE (flashedOver (button ("manualButton")));
    driver.click (button ("websiteButton"));
    EXPECT_TRUE (flashedOver (button ("websiteButton")));

    LinkOpener::setOpener ({});
    EXPECT_EQ (opened, juce::StringArray ({ "https://www.zolvex.example/manuals", "https://www.zolvex.example/" }));
    EXPECT_TRUE (part ("aboutPanel").isVisible()) << "the panel stays open";
}

TEST_F (PanelFlows, GShowsTheDeveloperPanelWithItsV3Switch)
{
    openEditor();
    EXPECT_FALSE (part ("developerPanel").isVisible());
    EXPECT_EQ (button ("v3Button").getButtonText(), "v3 OFF");

    EXPECT_TRUE (driver.pressKey (*editor, letterKey ('g')));
    EXPECT_TRUE (part ("developerPanel").isVisible());

    driver.click (button ("v3Button"));
    EXPECT_TRUE (processor.isV3Enabled());
    ASSERT_NE (processor.getEngine(), nullptr);
    EXPECT_TRUE (processor.getEngine()->v3Enabled.load());
    EXPECT_EQ (button ("v3Button").getButtonText(), "v3 ON");
    EXPECT_TRUE (button ("v3Button").getToggleState());
    EXPECT_TRUE (waitUntil ([this] { return label ("debugLabel").getText().isNotEmpty(); }))
        << "the diagnostic label fills on the window's timer";
    saveScreenshot ("developer-panel");

    driver.click (button ("v3Button"));
    EXPECT_FALSE (processor.isV3Enabled());
    EXPECT_FALSE (processor.getEngine()->v3Enabled.load());
    EXPECT_EQ (button ("v3Button").getButtonText(), "v3 OFF");

    EXPECT_TRUE (driver.pressKey (*editor, letterKey ('G')));
    EXPECT_FALSE (part ("developerPanel").isVisible());

    // The switch is not part of the saved state: a restored instance starts with it off.
    processor.setV3Enabled (true);
    auto restored = reopenedFrom (processor);
    auto window = openWindowOn (*restored);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (EditorTestAccess::button (*window, "v3Button").getButtonText(), "v3 OFF");
    EXPECT_FALSE (EditorTestAccess::component (*window, "developerPanel").isVisible());
}

// Each slot carries whether the info panel was open, and a preset load shows the panel as the live slot says.
TEST_F (PanelFlows, APanelThatAPresetLoadReopensIsDrawnNotJustThere)
{
    openEditor();
    driver.click (button ("infoButton")); // open in slot A
    settle();
    driver.click (button ("slotBButton"));
    driver.click (button ("infoButton")); // closed with its fade while B is live
    settle();
    driver.click (button ("slotAButton"));
    ASSERT_FALSE (part ("infoPanel").isVisible());

    EXPECT_TRUE (driver.pressKey (*editor, { juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0 }));
    EXPECT_TRUE (waitUntil ([this] { return isShownInFull (part ("infoPanel")); }))
        << "slot A was left with the panel open, and it must be drawn, not an invisible panel catching clicks: visible "
        << part ("infoPanel").isVisible() << ", alpha " << part ("infoPanel").getAlpha();
}

// Closed and opened again while its fade-out still runs, a panel or overlay is there in full once every fade is over,
// and what opened it agrees.
TEST_F (PanelFlows, APanelReopenedWithinItsFadeOutIsShownInFull)
{
    struct Case
    {
        const char* name;
        std::function<void()> open, close, reopen;
        std::function<bool()> isShownInFull, openerAgrees;
    };

    openEditor();
    auto& infoButton = button ("infoButton");
    auto& infoPanel = part ("infoPanel");
    auto& aboutPanel = part ("aboutPanel");
    const auto pressKey = [this] (char letter) { return driver.pressKey (*editor, letterKey (letter)); };
    const auto infoButtonSaysOpen = [&] { return infoButton.getToggleState() && infoButton.getButtonText() == "-"; };
    const auto stateMenuShownInFull = [this] {
        const auto* box = EditorTestAccess::stateMenu (*editor);
        return box != nullptr && box->isShowing() && box->getAlpha() > 0.99f;
    };

    const Case cases[] = {
        { "the info panel by I",
          [&] { EXPECT_TRUE (pressKey ('i')); },
          [&] { EXPECT_TRUE (pressKey ('i')); },
          [&] { EXPECT_TRUE (pressKey ('i')); },
          [&] { return isShownInFull (infoPanel) && infoPanel.isShowing(); },
          infoButtonSaysOpen },
        { "the info panel by its button",
          [&] { driver.click (infoButton); },
          [&] { driver.click (infoButton); },
          [&] { driver.click (infoButton); },
          [&] { return isShownInFull (infoPanel) && infoPanel.isShowing(); },
          infoButtonSaysOpen },
        { "the about panel",
          [&] { driver.click (part ("logoHitBox")); },
          [&] { driver.click (button ("kneeButton")); },
          [&] { EditorTestAccess::toggleAboutPanel (*editor); },
          [&] { return isShownInFull (aboutPanel) && aboutPanel.isShowing(); },
          [&] { return part ("dismissOverlay").isVisible(); } }, // a click outside still closes it
        { "the state menu of A",
          [&] { driver.rightClick (button ("slotAButton")); },
          [&] { driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey)); },
          [&] { driver.rightClick (button ("slotAButton")); },
          stateMenuShownInFull,
          [] { return true; } },
        { "the bypass veil by B",
          [&] { EXPECT_TRUE (pressKey ('b')); },
          [&] { EXPECT_TRUE (pressKey ('b')); },
          [&] { EXPECT_TRUE (pressKey ('b')); },
          [&] { return part ("bypassOverlay").isVisible() && part ("bypassOverlay").getAlpha() >= 0.79f; },
          [&] { return button ("bypassButton").getToggleState(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        ASSERT_TRUE (waitUntil (c.isShownInFull)) << "it did not open";

        c.close();
        pumpMessages (40); // well inside the 150 ms fade
        c.reopen();

        // Its fade-in ends, and it stays so once every step the close left behind has run: the end of the fade-out,
        // the closed menu's removal, the about panel's close.
        EXPECT_TRUE (waitUntil (c.isShownInFull));
        EXPECT_TRUE (pumpUntilDelayedStepsHaveRun());
        EXPECT_TRUE (c.isShownInFull());
        EXPECT_TRUE (c.openerAgrees());

        c.close();
        EXPECT_TRUE (waitUntil ([&] { return ! c.isShownInFull(); }));
        EXPECT_TRUE (pumpUntilDelayedStepsHaveRun());
    }
}
} // namespace
