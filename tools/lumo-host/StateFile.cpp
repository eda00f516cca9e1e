/*
 * Restores a saved host state into the plug-in and checks that the plug-in kept it. The file is
 * read as a JUCE XML block holding a VST3PluginState, whose IComponent child carries, in base64, a
 * second XML block: the LumoState. That state's STATE_A and STATE_B children carry, again in
 * base64 XML blocks, the PARAMETERS_LUMO trees. After setStateInformation, the plug-in is asked to
 * save again, and its reply is unwrapped the same way. The two trees are then compared value by
 * value, together with the bypass flag and the live-slot flag. Any mismatch is listed in the
 * error.
 */
#include "tools/lumo-host/StateFile.h"

#include "engine/ParameterIds.h"
#include "state/XmlTextCheck.h"
#include "tools/hostkit/HostKit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lumo::host
{
namespace
{
// Differences past this count are folded into one "and N more" entry, so the error stays one
// readable line.
constexpr int maxDifferencesShown = 3;

/** JUCE's XML block (copyXmlToBinary): "VC2!", the length of the text, the text. Nullptr with the reason when the
    data is not one. */
std::unique_ptr<juce::XmlElement> parseXmlBlock (const juce::MemoryBlock& data, juce::String& reason)
{
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const auto size = data.getSize();

    // The header is 8 bytes: the magic, then a 32-bit length. For the message only, at most the
    // first 256 bytes are scanned, and tab, newline and carriage return still count as text; a
    // JSON file would read "text, not a saved plug-in state".
    if (size < 8 || std::memcmp (bytes, "VC2!", 4) != 0)
    {
        const auto isText = std::all_of (bytes, bytes + juce::jmin (size, (size_t) 256), [] (unsigned char c) {
            return c >= 0x20 || c == '\n' || c == '\r' || c == '\t';
        });
        reason = isText ? "text, not a saved plug-in state" : "not a saved plug-in state";
        return {};
    }

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length == 0)
    {
        reason = "empty";
        return {};
    }

    // size is at least 8 here, so size - 8 cannot wrap. Bytes past the declared length are
    // accepted and ignored.
    if (size - 8 < length)
    {
        reason = "truncated: its header says " + juce::String ((juce::int64) length) + " bytes of state, it holds "
                 + juce::String ((juce::int64) (size - 8));
        return {};
    }

    // Checked as the plug-in checks a state before it parses one: JUCE's parser reads past the end of a UTF-8
    // sequence cut short, and recurses once per nesting level.
    const auto* text = reinterpret_cast<const char*> (bytes + 8);

    if (! XmlTextCheck::isValidUtf8 (text, length))
    {
        reason = "damaged: its text is not UTF-8";
        return {};
    }

    if (! XmlTextCheck::isReadable (text, length))
    {
        reason = "damaged: its XML is not of the form and size the plug-in reads";
        return {};
    }

    // Parses exactly the declared length, not up to any terminator in the data.
    juce::XmlDocument document (juce::String::fromUTF8 (text, (int) length));
    auto xml = document.getDocumentElement();

    if (xml == nullptr)
        reason = "damaged: its XML does not parse (" + document.getLastParseError() + ")";

    return xml;
}

/** LUMO's own state inside what a VST3 host keeps: the component's part. */
std::unique_ptr<juce::XmlElement> lumoStateIn (const juce::MemoryBlock& hostState, juce::String& reason)
{
    // Two layers are unwrapped with the same parser: the host's VST3PluginState, then the
    // component block inside it.
    const auto head = parseXmlBlock (hostState, reason);

    if (head == nullptr)
        return {};

    if (! head->hasTagName ("VST3PluginState"))
    {
        reason = "not a state saved by lumo-host --save-state (its root element is " + head->getTagName() + ")";
        return {};
    }

    const auto* component = head->getChildByName ("IComponent");
    juce::MemoryBlock ours;

    // A missing IComponent child and base64 that does not decode give the same reason.
    if (component == nullptr || ! ours.fromBase64Encoding (component->getAllSubText().trim()))
    {
        reason = "without a plug-in state of its own";
        return {};
    }

    auto state = parseXmlBlock (ours, reason);

    // The tag is compared ignoring case. When the inner block fails to parse, its own reason is
    // prefixed below, e.g. "holding a plug-in state that is empty".
    if (state != nullptr && ! state->getTagName().equalsIgnoreCase ("LumoState"))
    {
        reason = "not a LUMO state (its plug-in state is " + state->getTagName() + ")";
        return {};
    }

    if (state == nullptr)
        reason = "holding a plug-in state that is " + reason;

    return state;
}

// strtod must consume the whole trimmed text, so "1.5x" and "" are rejected. isfinite rejects the
// "inf" and "nan" that strtod would accept.
bool isNumberText (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    value = std::strtod (start, &end);
    return trimmed.isNotEmpty() && end == start + std::strlen (start) && std::isfinite (value);
}

/** The parameter values a slot of a state carries, by id, as the state's own texts; nullptr with the reason when
    the slot holds something that is not a parameter tree. An empty slot carries nothing. */
std::unique_ptr<juce::XmlElement> slotTree (const juce::XmlElement& state, const char* tag, juce::String& reason)
{
    // A missing slot and a slot whose base64 decodes to nothing both give an empty tree. The
    // comparison then finds nothing to report for that slot.
    const auto* child = state.getChildByName (tag);
    juce::MemoryBlock blob;

    if (child == nullptr)
        return std::make_unique<juce::XmlElement> ("PARAMETERS_LUMO");

    if (! blob.fromBase64Encoding (child->getAllSubText().trim()))
    {
        reason = "not decodable";
        return {};
    }

    if (blob.isEmpty())
        return std::make_unique<juce::XmlElement> ("PARAMETERS_LUMO");

    auto tree = parseXmlBlock (blob, reason);

    if (tree != nullptr && ! tree->hasTagName ("PARAMETERS_LUMO"))
    {
        reason = "holding " + tree->getTagName() + " instead of LUMO's parameters";
        return {};
    }

    return tree;
}

const juce::XmlElement* findParam (const juce::XmlElement& tree, const juce::String& id)
{
    for (const auto* param : tree.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param;

    return nullptr;
}

/** The plug-in keeps a value when it saves it back the same (up to the float rounding of its range), or as the
    off value that older states wrote as 10 Hz and 20000 Hz and that the plug-in migrates. */
bool keepsValue (const juce::String& id, double carried, double kept, bool hasCurrentFilterValues)
{
    // Relative tolerance of 1e-3 of the larger magnitude, with a floor of 1e-3: carried 1000 and
    // kept 1000.4 pass (limit 1.0), and carried 0.5 and kept 0.5009 pass (limit 0.001).
    if (std::abs (carried - kept) <= 1.0e-3 * juce::jmax (1.0, std::abs (carried), std::abs (kept)))
        return true;

    // The migration applies only when the carried tree lacks filterOffSentinelsVersion. Then an
    // HPF of 10 read back as 0, or an LPF of 20000 read back as 20001, counts as kept.
    return ! hasCurrentFilterValues
           && ((id == ParamIds::outputHpf && std::abs (carried - 10.0) < 1.0e-4 && kept == 0.0)
               || (id == ParamIds::outputLpf && std::abs (carried - 20000.0) < 1.0e-4 && kept == 20001.0));
}

void compareSlot (const juce::XmlElement& loaded,
                  const juce::XmlElement& saved,
                  const char* tag,
                  const juce::String& slotName,
                  juce::StringArray& differences)
{
    juce::String reason;
    // Only a slot of the file that cannot be read becomes a difference of its own. If the re-saved
    // slot cannot be read, kept is null and every carried parameter is reported as one the plug-in
    // does not have.
    const auto carried = slotTree (loaded, tag, reason);

    if (carried == nullptr)
    {
        differences.add (slotName + " is " + reason);
        return;
    }

    const auto kept = slotTree (saved, tag, reason);
    // Whether the filter migration applies is decided by the file's tree, not by the re-saved one.
    const auto hasCurrentFilterValues = carried->hasAttribute ("filterOffSentinelsVersion");

    // Only parameters the file carries are checked; parameters the plug-in has but the file omits
    // are not reported.
    for (const auto* param : carried->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto text = param->getStringAttribute ("value");
        double value = 0.0, keptValue = 0.0;

        if (id == ParamIds::bypassOn) // belongs to no slot: the state's own bypass flag carries it
            continue;

        const auto* keptParam = kept != nullptr ? findParam (*kept, id) : nullptr;

        if (! isNumberText (text, value))
            differences.add (slotName + " sets " + id + " to '" + text + "', which is not a number");
        else if (keptParam == nullptr)
            differences.add (slotName + " sets " + id + ", which the plug-in does not have");
        else if (! isNumberText (keptParam->getStringAttribute ("value"), keptValue)
                 || ! keepsValue (id, value, keptValue, hasCurrentFilterValues))
            differences.add (slotName + " sets " + id + " to " + text + ", the plug-in keeps "
                             + keptParam->getStringAttribute ("value"));
    }
}
} // namespace

bool restoreCheckedState (juce::AudioPluginInstance& plugin, const NativePath& path, juce::String& error)
{
    // A missing file gets its own phrasing; every other failure below reads "<path> is <reason>".
    const auto file = path.forSystemCalls();
    juce::MemoryBlock data;
    juce::String reason;
    std::unique_ptr<juce::XmlElement> loaded;

    if (! file.exists())
    {
        error = path.readable() + " does not exist";
        return false;
    }

    if (file.isDirectory())
        reason = "a folder, not a file";
    else if (! file.loadFileAsData (data))
        reason = "unreadable";
    else if (data.isEmpty())
        reason = "empty";
    else
        loaded = lumoStateIn (data, reason);

    if (loaded == nullptr)
    {
        error = path.readable() + " is " + reason;
        return false;
    }

    // The whole host block is handed over, not just the inner LumoState. Success is judged only by
    // the re-save that follows.
    plugin.setStateInformation (data.getData(), (int) data.getSize());
    // The plug-in's fresh state goes through the same unwrapping as the file, so both sides are
    // compared as like trees.
    const auto saved = lumoStateIn (saveState (plugin), reason);

    if (saved == nullptr)
    {
        error = "the plug-in saved no state to compare with " + path.readable() + ": it is " + reason;
        return false;
    }

    juce::StringArray differences;
    compareSlot (*loaded, *saved, "STATE_A", "slot A", differences);
    compareSlot (*loaded, *saved, "STATE_B", "slot B", differences);

    // Compared by truth value, so "1" and "2" agree; a missing attribute reads as 0.
    if ((loaded->getIntAttribute ("globalBypassOn") != 0) != (saved->getIntAttribute ("globalBypassOn") != 0))
        differences.add ("the bypass did not come back");

    // A missing isStateA counts as true on either side.
    if (loaded->getBoolAttribute ("isStateA", true) != saved->getBoolAttribute ("isStateA", true))
        differences.add ("the live slot did not come back");

    if (differences.isEmpty())
        return true;

    // With 5 differences, the first 3 are kept and "and 2 more" is appended, all joined with "; ".
    if (differences.size() > maxDifferencesShown)
    {
        const auto more = differences.size() - maxDifferencesShown;
        differences.removeRange (maxDifferencesShown, more);
        differences.add ("and " + juce::String (more) + " more");
    }

    error = "the plug-in does not take back the state in " + path.readable() + ": " + differences.joinIntoString ("; ");
    return false;
}

} // namespace lumo::host
