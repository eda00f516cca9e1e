#pragma once

#include "tools/hostkit/HostKit.h"

#include <ostream>

namespace lumo::host
{

/** Identity, layouts and programs of the loaded plug-in, and every parameter with its default and current value
    in the plug-in's own text with its unit and what --set takes for it. */
void printInfo (PluginHost& host, juce::AudioPluginInstance& plugin, std::ostream& out);

} // namespace lumo::host
