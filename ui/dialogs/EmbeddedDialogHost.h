#pragma once

#include "ui/dialogs/ZolModalContent.h"

#include <functional>
#include <memory>

namespace ZolDialog
{
/** What a dialog hands back: 1 confirmed (OK, SAVE, Return), 0 cancelled (CANCEL, Escape). */
using ResultFunction = std::function<void (int)>;

/** A full-window layer that dims the editor, centres one dialog content and turns Escape, Return and the
    content's buttons into a result. It owns the content. Message thread. */
class EmbeddedDialogHost : public juce::Component
{
public:
    explicit EmbeddedDialogHost (std::unique_ptr<ZolModalContent> contentToOwn);
    ~EmbeddedDialogHost() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Replaces the result callback; an empty function clears it. */
    void setResultCallback (ResultFunction callback);
    const ResultFunction& getResultCallback() const noexcept { return resultCallback; }

    /** True the first time only: a host hands back at most one result, however many clicks or keys arrive
        before it is gone. */
    bool claimResult() noexcept;

    ZolModalContent* getContent() const noexcept { return content.get(); }

    /** Owned here and deleted with the host (or earlier, by whoever resets it: results then skip the caller). */
    std::unique_ptr<ZolModalContent> content;

private:
    ResultFunction resultCallback;
    bool resultClaimed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};

/** A new host around the content: not opaque, takes clicks for itself and its children without taking the focus
    on a click, wants the keyboard focus, shows the content. */
std::unique_ptr<EmbeddedDialogHost> makeDialogHost (std::unique_ptr<ZolModalContent> content);

/** Deletes the component from the message loop, after the event being handled now has returned: a dialog is
    dismissed from inside its own button and text-field handlers, which must not see their component deleted
    under them. With no message loop left the component is deleted at once. */
void deleteAfterCurrentEvent (std::unique_ptr<juce::Component> component);
} // namespace ZolDialog
