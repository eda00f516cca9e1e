#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The XML element of a preset file, or null. A preset file is outside input (anyone may put one in the preset
    folder): only a regular file (a link followed to one) of at most the bound of a state is read, and its text must
    pass the same checks as a state's (strict UTF-8, nesting depth, sizes, character references) before JUCE's parser
    sees it, which recurses once per level and reads long references in quadratic time. A UTF-8 byte-order mark, as
    a text editor may write one, is skipped. Any thread but the audio thread. */
[[nodiscard]] std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file);
