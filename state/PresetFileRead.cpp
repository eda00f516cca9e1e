/*
 * Reads a preset file no larger than the text bound, drops a leading byte-order mark, and runs the
 * shared text checks. It then hands JUCE's parser the text only up to its first NUL, or returns
 * null when any step fails.
 */
#include "state/PresetFileRead.h"

#include "state/BoundedFileRead.h"
#include "state/XmlTextCheck.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, XmlTextCheck::maxTextBytes, bytes))
        return {};

    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    // Without this skip, the mark would reach the checks and the parser as part of the text.
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    if (! XmlTextCheck::isReadable (text, size))
        return {};

    const auto length = (size_t) (std::find (text, text + size, '\0') - text); // as far as JUCE reads, as checked
    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}
