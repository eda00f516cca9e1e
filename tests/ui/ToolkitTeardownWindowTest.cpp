// Tearing down a window while everything in it is busy: a flash and a veil fading, a cross-fade running, meters
// ticking, a styled button mid-fade and the side-chain control mid-drag. Nothing may fire into freed memory after
// the components are gone (run under AddressSanitizer).
#include "tests/support/WindowDriver.h"
#include "tests/ui/meters/FakeMeterReadings.h"
#include "ui/controls/ScHpfControl.h"
#include "ui/controls/StyledButton.h"
#include "ui/meters/GRLedBar.h"
#include "ui/meters/VULedBar.h"
#include "ui/overlays/EphemeralOverlay.h"
#include "ui/overlays/ImageFadeOverlay.h"
#include "ui/overlays/InfoPanel.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;

// Every animated component is a member, so destroying the window destroys them all at once, in
// reverse declaration order: veil and flash first, background last.
struct BusyWindow : juce::Component
{
    // Both meters keep a reference to the same readings object, so the readings must outlive the
    // window; the test declares them before the window, so they are destroyed after it.
    explicit BusyWindow (const lumo::test::FakeMeterReadings& readings) : level (readings), reduction (readings)
    {
        setSize (600, 400);
        // Children added later sit higher in the z-order, so flash and veil are painted over the
        // button and the panel.
        for (auto* c : std::initializer_list<juce::Component*> {
                 &background, &level, &reduction, &button, &panel, &flash, &veil })
            addAndMakeVisible (c);

        background.setBounds (getLocalBounds());
        background.setImage (juce::Image (juce::Image::ARGB, 8, 8, true));
        level.setBounds (500, 80, 48, 272);
        reduction.setBounds (440, 80, 48, 272);
        button.setBounds (20, 20, 64, 32);
        button.setClickingTogglesState (true);
        panel.setBounds (100, 80, 240, 240);
        // scHpf is a child of the panel, not of the window, so its bounds are in the panel's
        // coordinates.
        panel.addAndMakeVisible (scHpf);
        scHpf.setBounds (56, 144, 128, 32);
        // The getter and setter capture this and read or write hz, the value the test polls to see
        // the drag arrive; the other two callbacks do nothing.
        scHpf.setCallbacks ([this] { return hz; }, [this] (float v) { hz = v; }, [] {}, [] {});
        // The flash covers exactly the button's area.
        flash.setBounds (button.getBounds());
        veil.setBounds (getLocalBounds());
    }

    float hz = 60.0f;
    ImageFadeOverlay background;
    VULedBar level;
    GRLedBar reduction;
    StyledButton button { "SOFT" };
    InfoPanel panel;
    ScHpfControl scHpf;
    EphemeralOverlay flash;
    EphemeralOverlay veil;
};
} // namespace

TEST (ToolkitTeardown, AWindowFullOfRunningAnimationsCanGoAtAnyMoment)
{
    lumo::test::FakeMeterReadings readings;
    lumo::test::WindowDriver driver;
    // Held in a unique_ptr so the test can destroy the window mid-run with reset while its timers
    // are still going.
    auto window = std::make_unique<BusyWindow> (readings);
    window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window->setVisible (true);
    window->toFront (true);
    // pumpUntil returns false if the window never shows, and ASSERT then stops the test before
    // anything is animated.
    ASSERT_TRUE (pumpUntil ([&window] { return window->isShowing(); }));

    readings.publishLevels (-6.0f, -9.0f);
    readings.publishReductions (-8.0f, -4.0f);
    window->background.fadeTo (1.0f);
    window->veil.show (0.8f);
    window->flash.fadeMode = EphemeralOverlay::Mode::flash;
    window->flash.repeatCount = 2;
    window->flash.setVisible (true);
    // The flash timer is started by hand at the overlay's own interval, after its mode and two
    // repeats are set.
    window->flash.startTimer (EphemeralOverlay::timerIntervalMs);
    driver.click (window->button);

    const auto centre = lumo::test::WindowDriver::centreOf (window->scHpf);
    driver.press (window->scHpf, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    driver.press (window->scHpf,
                  centre + juce::Point<int> (20, 0),
                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)); // dragging now
    // Starting from hz = 60, the 20-pixel move must produce exactly 68.
    EXPECT_TRUE (lumo::test::pumpUntil ([&] { return window->hz == 68.0f; })) << "the drag arrived";
    EXPECT_TRUE (window->flash.isTimerRunning());

    // Destroys the window and every member while the fades, the flash timer and the meters are
    // still active.
    window.reset();
    pumpMessages (200); // any timer or deferred call left behind would run now
    // Passing means no crash; AddressSanitizer reports any access to freed memory during the
    // pumping above.
    SUCCEED();
}
