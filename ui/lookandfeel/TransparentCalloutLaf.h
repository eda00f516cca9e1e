#pragma once

#include "ui/lookandfeel/ZolGlobalLNF.h"

namespace ZolDialog
{
/** A call-out box with no arrow, frame or border: only its content shows. Message thread. */
class TransparentCalloutLaf : public ZolGlobalLNF
{
public:
    TransparentCalloutLaf() = default;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentCalloutLaf)
};
} // namespace ZolDialog
