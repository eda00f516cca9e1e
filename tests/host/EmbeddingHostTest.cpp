// The plug-in's view opened and closed many times in a host that behaves like a DAW built on GTK: any X error ends it.
// The host's parent window goes before the view is removed or after it, while the plug-in still handles XEmbed focus
// messages, repaints and timers for its window, and while host windows vanish from under its focus checks.
#include "EmbeddingHost.h"

#include "tools/hostkit/DirectPlugin.h"
#include "tools/hostkit/HostKit.h"

#include <gtest/gtest.h>

namespace lumo::host
{
namespace
{
enum class Order
{
    parentFirst,   // the host destroys its parent window, and with it the view's window, before it removes the view
    viewFirst,     // the host removes the view, then destroys its parent window
    parentAttached // the parent goes while the view attaches to it
};

const char* describe (Order order)
{
    switch (order)
    {
        case Order::parentFirst:
            return "the parent destroyed first";
        case Order::viewFirst:
            return "the view removed first";
        case Order::parentAttached:
            return "the parent destroyed while the view attaches";
    }

    return "";
}

void openAndCloseRepeatedly (Order order, int cycles)
{
    const auto* what = describe (order);
    const DirectPlugin plugin (builtBundle());
    ASSERT_TRUE (plugin.isReady()) << plugin.error();

    HostWindows host;
    ASSERT_TRUE (host.isConnected());
    PollRunLoop loop;
    ViewFrame frame (loop);
    juce::Random random (42 + (int) order);

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        SCOPED_TRACE (cycle);
        describeCurrentCycle (what, cycle);
        const auto parent = host.createParent (832, 480);
        const auto hostWidget = host.createChild (parent);

        auto* view = plugin.getController().createView (Steinberg::Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
        view->setFrame (&frame);

        if (order == Order::parentAttached)
        {
            // The window is made in a parent that may be gone already, or goes while the first requests on it run.
            auto destroyer = HostWindows::destroyLater (parent, random.nextInt (3000));
            view->attached (reinterpret_cast<void*> (parent), Steinberg::kPlatformTypeX11EmbedWindowID);
            loop.runFor (random.nextInt ({ 1, 30 }));
            destroyer.join();
            loop.runFor (random.nextInt (10));
            view->removed();
            view->setFrame (nullptr);
            view->release();
            ASSERT_TRUE (fatalXErrorHandlerIsInstalled()) << "the plug-in left the host another X error handler";
            continue;
        }

        ASSERT_EQ (view->attached (reinterpret_cast<void*> (parent), Steinberg::kPlatformTypeX11EmbedWindowID),
                   Steinberg::kResultTrue);
        loop.runFor (random.nextInt ({ 1, 30 })); // the window goes on screen and paints

        const auto embedded = host.embeddedWindowIn (parent, hostWidget);
        ASSERT_NE (embedded, 0u) << "the view made no window in the host's parent";
        host.sendXEmbed (embedded, xembed::embeddedNotify, 0, (long) parent);

        // The focus moves in and out as a user clicking between the view and the host's own widgets moves it; the
        // plug-in handles these messages only once the host runs its loop again, while the windows go.
        for (int i = 0; i < 6; ++i)
        {
            host.focus (embedded);
            host.sendXEmbed (embedded, xembed::focusIn);
            host.focus (hostWidget);
            host.sendXEmbed (embedded, xembed::focusOut);
        }

        host.sync();

        if (order == Order::parentFirst)
        {
            auto destroyer = HostWindows::destroyLater (parent, random.nextInt (4000));
            loop.runFor (15);
            destroyer.join();
            loop.runFor (random.nextInt (20)); // repaints and timers for the window that went with the parent
            view->removed();
        }
        else
        {
            auto destroyer = HostWindows::destroyLater (hostWidget, random.nextInt (4000));
            loop.runFor (15);
            destroyer.join();
            view->removed();
            host.destroy (parent);
            host.sync();
        }

        view->setFrame (nullptr);
        view->release();
        loop.runFor (random.nextInt (5));
        ASSERT_TRUE (fatalXErrorHandlerIsInstalled()) << "the plug-in left the host another X error handler";
    }
}

TEST (EmbeddedView, HostSurvivesOpeningAndClosingWithItsParentDestroyedBeforeTheViewIsRemoved)
{
    openAndCloseRepeatedly (Order::parentFirst, 500);
}

TEST (EmbeddedView, HostSurvivesOpeningAndClosingWithItsParentDestroyedAfterTheViewIsRemoved)
{
    openAndCloseRepeatedly (Order::viewFirst, 500);
}

TEST (EmbeddedView, HostSurvivesItsParentGoingWhileTheViewAttaches)
{
    openAndCloseRepeatedly (Order::parentAttached, 100);
}
} // namespace
} // namespace lumo::host
