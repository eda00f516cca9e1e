/*
 * Covers the editor with a half-dark layer, centres one owned content at its own size and turns
 * Escape and Return into results 0 and 1. Results go through the callback set by the launcher.
 * claimResult is the once-only flag that callback checks. deleteAfterCurrentEvent lets a dismissed
 * host outlive the handler that dismissed it by deleting it from the message queue.
 */
#include "ui/dialogs/EmbeddedDialogHost.h"

namespace ZolDialog
{
namespace
{
constexpr int fallbackWidth = 640; // a content with no size of its own
constexpr int fallbackHeight = 384;
// Black at half opacity, so the editor stays visible but dimmed.
const juce::Colour dimming { 0x80000000 };
} // namespace

EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<ZolModalContent> contentToOwn)
    : content (std::move (contentToOwn))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    // Clicks on the dimmed area do not pull the focus away from the content's field or the host.
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (true);

    if (content != nullptr)
        addAndMakeVisible (content.get());
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    // The content owns the look-and-feel this host may still wear.
    setLookAndFeel (nullptr);
    content.reset();
}

void EmbeddedDialogHost::paint (juce::Graphics& g) { g.fillAll (dimming); }

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    // Escape is always consumed, even with no callback set, so it never reaches the editor
    // underneath.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (resultCallback != nullptr)
        {
            const auto callback = resultCallback; // the result dismisses this host
            callback (0);
        }

        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (content == nullptr)
            return false;

        // A plain Return is passed on, by returning false, unless the content accepts it;
        // Command+Return always confirms.
        if (! content->acceptsReturnKey() && ! key.getModifiers().isCommandDown())
            return false;

        if (resultCallback != nullptr)
        {
            // Copied for the same reason as the Escape case: the result dismisses this host.
            const auto callback = resultCallback;
            callback (1);
        }

        return true;
    }

    return false;
}

void EmbeddedDialogHost::resized()
{
    if (content == nullptr)
        return;

    // The content keeps its own size and is only moved. For example, a 480 by 180 content in a
    // 1000 by 600 host lands at (260, 210).
    auto w = content->getWidth();
    auto h = content->getHeight();

    if (w <= 0)
        w = fallbackWidth;

    if (h <= 0)
        h = fallbackHeight;

    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

void EmbeddedDialogHost::setResultCallback (ResultFunction callback) { resultCallback = std::move (callback); }

// The flag is never reset, so a host can deliver at most one result over its whole life.
bool EmbeddedDialogHost::claimResult() noexcept
{
    if (resultClaimed)
        return false;

    resultClaimed = true;
    return true;
}

std::unique_ptr<EmbeddedDialogHost> makeDialogHost (std::unique_ptr<ZolModalContent> content)
{
    return std::make_unique<EmbeddedDialogHost> (std::move (content));
}

void deleteAfterCurrentEvent (std::unique_ptr<juce::Component> component)
{
    if (component == nullptr)
        return;

    // A shared pointer, because the posted function must be copyable; if the message is never delivered, the
    // queue's destruction still deletes the component.
    std::shared_ptr<juce::Component> pending (std::move (component));

    // The posted lambda holds the only other reference; once it has run and been destroyed, the
    // component is deleted. Without a message manager, or when posting fails, the reset deletes it
    // at once.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || ! juce::MessageManager::callAsync ([pending] {}))
        pending.reset();
}
} // namespace ZolDialog
