#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZolDialog
{
/** The window that shows embedded dialogs: it owns the dialog hosts it is given, stacks them over everything
    else and gives the newest the keyboard focus. The plug-in's editor is the one implementation; the dialog code
    knows it only through this. Message thread. */
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;

    /** The component that lives exactly as long as the presenter (the editor itself): deferred dialog work
        watches it through a SafePointer and drops out once it is gone. */
    virtual juce::Component& getPresenterComponent() noexcept = 0;

    /** Takes ownership of the host, shows it over the whole window as the current dialog and gives it the
        keyboard focus; returns the host, or nullptr when given nothing. */
    virtual juce::Component* presentDialogHost (std::unique_ptr<juce::Component> host) = 0;

    /** Takes the host off the window, clears its look-and-feel and result callback, makes the previous host
        current again, and deletes it once the event that triggered the dismissal has been handled (see
        deleteAfterCurrentEvent). Hosts it does not hold are ignored. */
    virtual void dismissDialogHost (juce::Component* host) = 0;
};
} // namespace ZolDialog
