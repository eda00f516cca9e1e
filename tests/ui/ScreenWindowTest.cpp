// The window-test ground every interface test stands on: a private X server, a real window, focus, and input that
// enters through the window's peer. If these fail, the failures of the other window tests mean nothing.
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;
using lumo::test::WindowDriver;

struct TestWindow : juce::Component
{
    TestWindow()
    {
        addAndMakeVisible (button);
        addAndMakeVisible (field);
        setWantsKeyboardFocus (true);
        setSize (300, 200);
        button.setBounds (10, 10, 100, 30);
        field.setBounds (10, 60, 200, 30);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        lastKey = key;
        return true;
    }

    juce::TextButton button { "press" };
    juce::TextEditor field;
    juce::KeyPress lastKey;
};

struct OnScreen : ::testing::Test
{
    void SetUp() override
    {
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override { window.removeFromDesktop(); }

    TestWindow window;
    WindowDriver driver;
};

TEST_F (OnScreen, ClicksReachTheComponentUnderThePointer)
{
    int clicks = 0;
    window.button.onClick = [&clicks] { ++clicks; };

    driver.click (window.button);
    driver.rightClick (window.button);   // a plain TextButton clicks on any button
    driver.click (window, { 250, 150 }); // outside the button

    EXPECT_EQ (clicks, 2);
}

TEST_F (OnScreen, KeysGoToTheFocusedComponent)
{
    window.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([this] { return window.hasKeyboardFocus (false); }));
    EXPECT_TRUE (driver.pressKey (window, juce::KeyPress ('c')));
    EXPECT_EQ (window.lastKey, juce::KeyPress ('c'));

    driver.click (window.field);
    ASSERT_TRUE (pumpUntil ([this] { return window.field.hasKeyboardFocus (false); }));
    driver.type (window, "Vox 2");
    EXPECT_EQ (window.field.getText(), "Vox 2");
    EXPECT_EQ (window.lastKey, juce::KeyPress ('c')); // the field used the keys
}

TEST_F (OnScreen, ACallOutBoxStaysOpenWhileTheWindowHasFocus)
{
    window.grabKeyboardFocus();
    auto content = std::make_unique<juce::Label> ("", "callout");
    content->setSize (120, 40);
    juce::Component::SafePointer<juce::CallOutBox> box (
        &juce::CallOutBox::launchAsynchronously (std::move (content), window.button.getScreenBounds(), nullptr));

    pumpMessages (400); // a box whose window lacks the focus goes at JUCE's check after 200 ms
    EXPECT_NE (box.getComponent(), nullptr);

    if (box != nullptr)
        box->dismiss();

    EXPECT_TRUE (pumpUntil ([&box] { return box == nullptr; }));
}
} // namespace
