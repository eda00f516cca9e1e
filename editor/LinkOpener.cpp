#include "editor/LinkOpener.h"

namespace
{
LinkOpener::Opener& replacementOpener()
{
    static LinkOpener::Opener opener;
    return opener;
}
} // namespace

void LinkOpener::open (const juce::URL& page)
{
    // A copy: the opener may replace itself while it runs.
    if (const auto replacement = replacementOpener())
    {
        replacement (page);
        return;
    }

    page.launchInDefaultBrowser();
}

void LinkOpener::setOpener (Opener opener) { replacementOpener() = std::move (opener); }
