// The info, about and developer panels as a user opens and closes them, and the about panel's links.
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/FlowTestHelpers.h"
#include "tests/support/ChildProcesses.h"

#include "editor/LinkOpener.h"
#include "engine/ParameterIds.h"

#include <set>
#include <unistd.h>

namespace
{
using lumo::test::childProcesses;
using lumo::test::EditorOnScreen;
using lumo::test::infoPanelFollowsTheState;
using lumo::test::letterKey;
using lumo::test::liveValue;
using lumo::test::openWindowOn;
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;
using lumo::test::pumpUntilDelayedStepsHaveRun;
using lumo::test::reopenedFrom;
using lumo::test::waitUntil;

class PanelFlows : public EditorOnScreen
{
protected:
    void TearDown() override
    {
        EditorOnScreen::TearDown();
        settle(); // what the closed window left posted runs out before the next test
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
        EXPECT_EQ (EditorTestAccess::button (*window, "infoButton").getButtonText(), "-");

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

// Each slot carries whether the info panel was open: a switch shows the panel as the live slot says, and a panel that
// closed with its fade and is reopened by a switch is drawn, not an invisible panel catching clicks.
TEST_F (PanelFlows, APanelThatASwitchReopensIsDrawnNotJustThere)
{
    openEditor();
    driver.click (button ("infoButton")); // open in slot A
    settle();
    driver.click (button ("slotBButton"));
    driver.click (button ("infoButton"));
    settle();
    driver.click (button ("infoButton")); // closed with its fade while B is live
    ASSERT_TRUE (waitUntil ([this] { return ! part ("infoPanel").isVisible(); }));

    driver.click (button ("slotAButton"));
    EXPECT_TRUE (waitUntil ([this] { return isShownInFull (part ("infoPanel")); }))
        << "visible " << part ("infoPanel").isVisible() << ", alpha " << part ("infoPanel").getAlpha();
    EXPECT_TRUE (infoPanelFollowsTheState (*editor, processor));
}

// After each key the window shows the info panel as the live slot's state says, with its button agreeing, and so
// does a window opened from what the host saves.
class InfoPanelAcrossSwitches : public PanelFlows, public ::testing::WithParamInterface<const char*>
{};

TEST_P (InfoPanelAcrossSwitches, TheWindowAndTheSavedStateAgree)
{
    openEditor();

    for (const auto* key = GetParam(); *key != 0; ++key)
    {
        SCOPED_TRACE (juce::String ("after ") + juce::String::charToString ((juce::juce_wchar) *key));
        EXPECT_TRUE (driver.pressKey (*editor, letterKey (*key)));
        EXPECT_TRUE (infoPanelFollowsTheState (*editor, processor));
    }

    settle();
    auto restored = reopenedFrom (processor);
    auto window = openWindowOn (*restored);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (EditorTestAccess::component (*window, "infoPanel").isVisible(), part ("infoPanel").isVisible());
    EXPECT_TRUE (infoPanelFollowsTheState (*window, *restored));
}

INSTANTIATE_TEST_SUITE_P (Keys, InfoPanelAcrossSwitches, ::testing::Values ("aia", "iaia"));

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

// Whatever opens last stays in front: the developer panel that G shows goes behind an open preset list or state menu.
TEST_F (PanelFlows, GKeepsAnOpenListOrMenuInFront)
{
    struct Case
    {
        const char* name;
        std::function<void()> open;
        std::function<juce::Component*()> opened;
    };

    openEditor();
    auto& developerPanel = part ("developerPanel");

    const Case cases[] = {
        { "the preset list",
          [&] { EXPECT_TRUE (driver.pressKey (*editor, letterKey ('p'))); },
          [&] { return (juce::Component*) EditorTestAccess::presetCallout (*editor); } },
        { "the state menu of B",
          [&] { driver.rightClick (button ("slotBButton")); },
          [&] { return (juce::Component*) EditorTestAccess::stateMenu (*editor); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        ASSERT_TRUE (waitUntil ([&] { return c.opened() != nullptr && c.opened()->isShowing(); })) << "it did not open";

        EXPECT_TRUE (driver.pressKey (*editor, letterKey ('g')));
        EXPECT_TRUE (developerPanel.isVisible());
        auto* opened = c.opened();
        ASSERT_NE (opened, nullptr) << "G closed it";
        EXPECT_GT (editor->getIndexOfChildComponent (opened), editor->getIndexOfChildComponent (&developerPanel))
            << "the developer panel is drawn over it";

        EXPECT_TRUE (driver.pressKey (*editor, letterKey ('g')));
        driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
        settle (400);
    }
}

/** The processes whose parent is this one, as the kernel lists them. */
/** A browser that notes the page it was asked for and leaves at once, first on PATH while it exists. */
class StandInBrowser
{
public:
    StandInBrowser()
    {
        EXPECT_TRUE (folder.createDirectory().wasOk());
        const auto script = folder.getChildFile ("xdg-open");
        const auto text = "#!/bin/sh\necho \"$1\" >> '" + log.getFullPathName() + "'\n";
        EXPECT_TRUE (script.replaceWithText (text, false, false, "\n")); // JUCE would end the lines with CR LF
        EXPECT_TRUE (script.setExecutePermission (true));
        ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~StandInBrowser()
    {
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::StringArray pagesOpened() const { return juce::StringArray::fromLines (log.loadFileAsString().trim()); }

private:
    juce::String previousPath { juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };
    juce::File folder {
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lumo-browser", "", false)
    };
    juce::File log { folder.getChildFile ("opened.txt") };
};

// A host lives long: every page the about panel opens must leave nothing of its browser behind in it.
TEST_F (PanelFlows, LinksLeaveNoProcessBehindInTheHost)
{
    const StandInBrowser browser;
    const auto childrenBefore = childProcesses(); // the private X server

    openEditor();
    openAboutPanel();

    for (int i = 0; i < 5; ++i)
        driver.click (button (i % 2 == 0 ? "manualButton" : "websiteButton"));

    EXPECT_TRUE (waitUntil ([&] { return browser.pagesOpened().size() == 5; }))
        << "the browser opened: " << browser.pagesOpened().joinIntoString (", ");
    auto pages = browser.pagesOpened(); // each browser on its own: in whatever order they got there
    pages.sort (false);
    EXPECT_EQ (pages,
               juce::StringArray ({ LinkOpener::homePageAddress,
                                    LinkOpener::homePageAddress,
                                    LinkOpener::manualsPageAddress,
                                    LinkOpener::manualsPageAddress,
                                    LinkOpener::manualsPageAddress }));
    EXPECT_TRUE (waitUntil ([&] { return childProcesses() == childrenBefore; }))
        << (int) (childProcesses().size() - childrenBefore.size()) << " processes left behind";
}
} // namespace
