/*
 * Checks the dialog contents and their host without a desktop window, so everything here is
 * computed layout, captions and key handling. ConfirmContent and the preset name prompt each get
 * their default size, then their header, message, field and button bounds are compared with
 * expected rectangles. The host built by makeDialogHost centres whatever content it gets and turns
 * Escape into result 0 and Return into result 1. The launchers and makeHostResultFunction must
 * drop their work when the window or content is missing or gone. The last test writes snapshots of
 * dialogs shown by showConfirmDialog.
 */
#include "ui/dialogs/ConfirmContent.h"
#include "ui/dialogs/DialogLaunchers.h"
#include "ui/dialogs/DialogStyling.h"
#include "ui/dialogs/EmbeddedDialogHost.h"
#include "ui/dialogs/TextInputContent.h"

#include "ui/Typefaces.h"

#include "tests/support/Snapshots.h"
#include "tests/ui/dialogs/StandInEditor.h"

#include <gtest/gtest.h>

namespace
{
using juce::Rectangle;
using namespace ZolDialog;

// The GUI initialiser lives as long as each test, so labels, buttons and fonts can be created
// without a running app.
struct DialogContents : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};

// Expected header bounds depend on this measured width, so they follow the font's metrics rather
// than a fixed pixel count.
int brandWidth (const char* brand) { return measureTextWidth (brand, getMontserratBoldFont (16.0f)); }

/** A content that only confirms on Ctrl+Return, of any size. */
struct ReturnShyContent : ZolModalContent
{
    // Takes any size, zero included, which lets the host's fallback sizing be tested apart from
    // ConfirmContent's own default size.
    ReturnShyContent (int w, int h) { setSize (w, h); }
    bool acceptsReturnKey() const override { return false; }
};
} // namespace

TEST_F (DialogContents, ConfirmationLaysOutHeaderMessageAndButtonsAt480By180)
{
    struct LayoutCase
    {
        const char* cancelText;
        Rectangle<int> ok;
        bool cancelShown;
    };

    // At 480 wide, two 128-wide buttons with a 20 gap span 276, so OK starts at (480 − 276) / 2 =
    // 102 and Cancel at 102 + 128 + 20 = 250. OK alone starts at (480 − 128) / 2 = 176.
    const LayoutCase cases[] = {
        { "Cancel", { 102, 126, 128, 32 }, true },
        { "", { 176, 126, 128, 32 }, false }, // a one-button message: OK alone, centred
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cancelText);
        ConfirmContent content ("Delete Preset", "Are you sure?", "Delete", c.cancelText);
        // The confirmation header is measured with two spaces before the bar. The prompt below
        // uses one.
        const auto bw = brandWidth ("Zolvex  |");

        EXPECT_EQ (content.getBounds(), Rectangle<int> (0, 0, 480, 180));
        // The brand sits 12 in from the left. The title starts where the brand ends and takes the
        // rest of 480 − 24 = 456, so the two always fill the row between the side margins.
        EXPECT_EQ (content.brandLabel.getBounds(), Rectangle<int> (12, 6, bw, 28));
        EXPECT_EQ (content.titleLabel.getBounds(), Rectangle<int> (12 + bw, 6, 456 - bw, 28));
        EXPECT_EQ (content.messageLabel.getBounds(), Rectangle<int> (14, 46, 452, 68));
        // The buttons' y of 126 is the height less 54, as the low confirmation below also shows:
        // 100 − 54 = 46.
        EXPECT_EQ (content.okButton.getBounds(), c.ok);
        EXPECT_EQ (content.cancelButton.isVisible(), c.cancelShown);

        if (c.cancelShown)
        {
            EXPECT_EQ (content.cancelButton.getBounds(), Rectangle<int> (250, 126, 128, 32));
        }
    }
}

TEST_F (DialogContents, ConfirmationCaptionsAreUpperCasedAndDefaultToOkAndCancel)
{
    struct CaptionCase
    {
        const char* okText;
        const char* cancelText;
        const char* okShown;
        const char* cancelShown;
    };

    const CaptionCase cases[] = {
        { "Delete", "Cancel", "DELETE", "CANCEL" },
        { "overwrite", "nO", "OVERWRITE", "NO" },
        { "", "", "OK", "CANCEL" }, // and the cancel button hidden
        { "", "Later", "OK", "LATER" },
    };

    for (const auto& c : cases)
    {
        // The trace shows both captions, since the empty ones would otherwise give a blank label.
        SCOPED_TRACE (testing::Message() << "ok '" << c.okText << "', cancel '" << c.cancelText << "'");
        ConfirmContent content ("Overwrite preset", "\"Vox\" already exists. Overwrite it?", c.okText, c.cancelText);

        EXPECT_EQ (content.okButton.getButtonText(), c.okShown);
        EXPECT_EQ (content.cancelButton.getButtonText(), c.cancelShown);
        // Cancel's visibility follows only whether a caption was passed. An empty one still gets
        // the caption CANCEL, but stays hidden.
        EXPECT_EQ (content.cancelButton.isVisible(), juce::String (c.cancelText).isNotEmpty());
        EXPECT_EQ (content.titleLabel.getText(), "Overwrite preset"); // title and message as given
        EXPECT_EQ (content.messageLabel.getText(), "\"Vox\" already exists. Overwrite it?");
    }
}

TEST_F (DialogContents, ABrandWiderThanTheHeaderTakesTheWholeRow)
{
    ConfirmContent confirm ("Title", "Message", "", "");
    // The brand is clamped to the 60 − 24 = 36 of the header row and the title gets width 0 rather
    // than going negative.
    confirm.setSize (60, 180); // header row 36 wide, narrower than "Zolvex  |"
    ASSERT_GT (brandWidth ("Zolvex  |"), 36);
    EXPECT_EQ (confirm.brandLabel.getBounds(), Rectangle<int> (12, 6, 36, 28));
    EXPECT_EQ (confirm.titleLabel.getWidth(), 0);

    auto prompt = makePresetNameContent ("Save Preset", "Enter a name", "");
    // The prompt's header row is 36 tall, and at 50 wide its brand is clamped to 50 − 24 = 26.
    prompt->setSize (50, 224);
    EXPECT_EQ (prompt->brandLabel.getBounds(), Rectangle<int> (12, 6, 26, 36));
    EXPECT_EQ (prompt->titleLabel.getWidth(), 0);
}

TEST_F (DialogContents, ALowConfirmationShortensItsMessage)
{
    ConfirmContent content ("Title", "Message", "", "Cancel");
    // The message keeps its top at 46 and ends at 94. OK drops from 126 to 100 − 54 = 46.
    content.setSize (480, 100); // 60 below the header: the message takes what is left above the margin
    EXPECT_EQ (content.messageLabel.getBounds(), Rectangle<int> (14, 46, 452, 48));
    EXPECT_EQ (content.okButton.getY(), 46);
}

TEST_F (DialogContents, PresetNamePromptLaysOutAt640By224)
{
    auto content = makePresetNameContent ("Save Preset", "Enter a name for the new preset", "My Preset");
    // The prompt's header is measured with a single space before the bar.
    const auto bw = brandWidth ("Zolvex |");

    EXPECT_EQ (content->getBounds(), Rectangle<int> (0, 0, 640, 224));
    EXPECT_EQ (content->brandLabel.getBounds(), Rectangle<int> (12, 6, bw, 36));
    // As in the confirmation, brand and title together span 640 − 24 = 616.
    EXPECT_EQ (content->titleLabel.getBounds(), Rectangle<int> (12 + bw, 6, 616 - bw, 36));
    EXPECT_EQ (content->messageLabel.getBounds(), Rectangle<int> (12, 65, 616, 16));
    // The field is inset 24 on each side, so it is 640 − 48 = 592 wide.
    EXPECT_EQ (content->textEditor.getBounds(), Rectangle<int> (24, 95, 592, 32));
    // The buttons are laid out as in the confirmation: (640 − 276) / 2 = 182 and 182 + 148 = 330,
    // at 224 − 54 = 170.
    EXPECT_EQ (content->confirmButton.getBounds(), Rectangle<int> (182, 170, 128, 32));
    EXPECT_EQ (content->cancelButton.getBounds(), Rectangle<int> (330, 170, 128, 32));
    EXPECT_EQ (content->confirmButton.getButtonText(), "SAVE");
    EXPECT_EQ (content->cancelButton.getButtonText(), "CANCEL");
}

TEST_F (DialogContents, PresetNameFieldStartsWithTheProposedNameOrEmpty)
{
    EXPECT_EQ (makePresetNameContent ("Save Preset", "Enter a name", "Smooth")->textEditor.getText(), "Smooth");
    EXPECT_EQ (makePresetNameContent ("Save Preset", "Enter a name", "")->textEditor.getText(), "");

    auto content = makePresetNameContent ("Save Preset", "Enter a name", "");
    // A single-line field that leaves Return alone lets Return reach the dialog as a confirmation.
    EXPECT_FALSE (content->textEditor.isMultiLine());
    EXPECT_FALSE (content->textEditor.getReturnKeyStartsNewLine());
}

TEST_F (DialogContents, HostCentresItsContentAndGivesAnUnsizedOne640By384)
{
    struct CentreCase
    {
        int w, h;
        Rectangle<int> expected;
    };

    // The host is 832 by 480, so a 480 by 180 content goes to ((832 − 480) / 2, (480 − 180) / 2) =
    // (176, 150). A zero side becomes 640 or 384, giving (96, 48). A 901-wide content gives (832 −
    // 901) / 2 = −34, since integer division truncates toward zero.
    const CentreCase cases[] = {
        { 480, 180, { 176, 150, 480, 180 } },
        { 0, 0, { 96, 48, 640, 384 } },
        { 0, 180, { 96, 150, 640, 180 } }, // each side falls back on its own
        { 480, 0, { 176, 48, 480, 384 } },
        { 901, 180, { -34, 150, 901, 180 } }, // larger than the window: still centred
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << " x " << c.h);
        auto host = makeDialogHost (std::make_unique<ReturnShyContent> (c.w, c.h));
        // Centring happens when the host is given bounds, so the expected rectangle holds after
        // this call.
        host->setBounds (0, 0, 832, 480);
        EXPECT_EQ (host->getContent()->getBounds(), c.expected);
    }
}

TEST_F (DialogContents, HostTurnsEscapeAndReturnIntoResultsAndLeavesOtherKeys)
{
    // The case names call this modifier Ctrl. JUCE maps commandModifier to Command on macOS.
    const auto ctrl = juce::ModifierKeys::commandModifier;

    struct KeyCase
    {
        const char* name;
        juce::KeyPress key;
        bool plainReturnAccepted;
        bool consumed;
        int result; // -1: none
    };

    // Escape always answers 0 and Ctrl+Return always answers 1. Plain Return answers 1 only when
    // the content accepts it. Other keys are left for someone else and answer nothing.
    const KeyCase cases[] = {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true, true, 0 },
        { "Escape, Return-shy content", juce::KeyPress (juce::KeyPress::escapeKey), false, true, 0 },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey), true, true, 1 },
        { "Ctrl+Return", juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), true, true, 1 },
        { "Return, Return-shy content", juce::KeyPress (juce::KeyPress::returnKey), false, false, -1 },
        { "Ctrl+Return, Return-shy content", juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), false, true, 1 },
        { "a", juce::KeyPress ('a', {}, 'a'), true, false, -1 },
        { "space", juce::KeyPress (juce::KeyPress::spaceKey), true, false, -1 },
        { "Ctrl+C", juce::KeyPress ('c', ctrl, 0), true, false, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<ZolModalContent> content;

        // ConfirmContent stands for a content that accepts plain Return. ReturnShyContent stands
        // for one that does not.
        if (c.plainReturnAccepted)
            content = std::make_unique<ConfirmContent> ("T", "M", "", "");
        else
            content = std::make_unique<ReturnShyContent> (480, 180);

        auto host = makeDialogHost (std::move (content));
        std::vector<int> results;
        host->setResultCallback ([&results] (int r) { results.push_back (r); });

        // keyPressed reports whether the host took the key. The callback must have run at most
        // once and only when an answer is expected.
        EXPECT_EQ (host->keyPressed (c.key), c.consumed);
        EXPECT_EQ (results, c.result < 0 ? std::vector<int> {} : std::vector<int> { c.result });
    }
}

TEST_F (DialogContents, HostWithoutContentOrCallbackStillTakesEscapeButNotReturn)
{
    auto host = makeDialogHost (nullptr);
    std::vector<int> results;
    host->setResultCallback ([&results] (int r) { results.push_back (r); });

    // With no content, nothing can accept plain Return, so the host passes it on.
    EXPECT_FALSE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (results, std::vector<int> { 0 });

    host->setResultCallback ({}); // cleared: keys are still taken, nothing is delivered
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (results, std::vector<int> { 0 });
}

TEST_F (DialogContents, LaunchersDoNothingWithoutAWindowOrAContent)
{
    // A null window must drop the request before any callback could run. FAIL inside the callback
    // catches a call.
    showConfirmDialog (nullptr, "T", "M", "", "", [] (int) { FAIL(); });
    showPresetNameDialog (nullptr, "T", "M", "x", [] (int, const juce::String&) { FAIL(); });

    lumo::test::StandInEditor editor;
    // The factory returns an empty pointer, so no dialog may be counted as open.
    showEmbeddedDialog<ConfirmContent> (
        &editor, [] { return std::unique_ptr<ConfirmContent>(); }, nullptr, nullptr);
    EXPECT_EQ (editor.openDialogCount, 0);
}

TEST_F (DialogContents, AResultArrivingAfterTheWindowIsGoneIsDropped)
{
    auto editor = std::make_unique<lumo::test::StandInEditor>();
    auto host = makeDialogHost (std::make_unique<ReturnShyContent> (480, 180));
    int calls = 0;
    // The function returned here is bound to both the editor and the host. Destroying the editor
    // before it is called must turn the call into a no-op.
    const auto result = makeHostResultFunction (*editor, *host, [&calls] (int) { ++calls; });

    editor.reset();
    result (1);

    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (host->claimResult()); // nothing was delivered, so nothing was claimed
}

TEST_F (DialogContents, ConfirmDialogIsPresentedCentredInTheContentsLook)
{
    lumo::test::StandInEditor editor;
    // The callback is null, so only the presentation is checked here.
    showConfirmDialog (&editor, "Delete Preset", "Are you sure?", "Delete", "Cancel", nullptr);

    ASSERT_EQ (editor.openDialogCount, 1);
    auto* host = editor.currentHost();
    ASSERT_NE (host, nullptr);
    auto* content = dynamic_cast<ConfirmContent*> (host->getContent());
    ASSERT_NE (content, nullptr);
    // The host covers the whole editor, and the content's position matches that of a 480 by 180
    // content in an 832 by 480 host above.
    EXPECT_EQ (host->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (content->getBounds(), Rectangle<int> (176, 150, 480, 180));
    // The host and the OK button both draw with the content's own dialogLookAndFeel.
    EXPECT_EQ (&host->getLookAndFeel(), &content->dialogLookAndFeel);
    EXPECT_EQ (&content->okButton.getLookAndFeel(), &content->dialogLookAndFeel);
}

TEST_F (DialogContents, SnapshotsOfAConfirmationAndAMessage)
{
    lumo::test::StandInEditor confirmEditor;
    showConfirmDialog (&confirmEditor,
                       "Delete Preset",
                       "Are you sure you want to permanently delete\n\"Warm Vocal\"?",
                       "Delete",
                       "Cancel",
                       nullptr);
    EXPECT_TRUE (lumo::test::saveSnapshot (confirmEditor.createComponentSnapshot (confirmEditor.getLocalBounds()),
                                           "dialog-confirm"));

    lumo::test::StandInEditor messageEditor;
    // An empty cancel caption makes this the one-button message form.
    showConfirmDialog (&messageEditor, "Delete Preset", "Factory presets cannot be deleted.", "OK", "", nullptr);
    EXPECT_TRUE (lumo::test::saveSnapshot (messageEditor.createComponentSnapshot (messageEditor.getLocalBounds()),
                                           "dialog-message"));
}
