/*
 * Turns a saved host state, a preset manifest or a preset file into a damaged copy, each damage
 * picked by the seeded `damage` source through `below` and `oneOf`. `mutate` dispatches on the
 * layer. For the byte layers it copies that layer's bytes into a string, lets `damage.damageBytes`
 * edit them and writes them back through the HostStateLayers helpers. The other layers go to a
 * private method that edits the parsed XML, the trailer's frame or the slot's value tree. Each
 * path rebuilds the whole state around the changed layer, so the other layers are left as they
 * were.
 */
#include "StateMutator.h"

#include "HostStateLayers.h"

#include "engine/ParameterIds.h"

namespace lumo::host
{
namespace
{
// The two slot children of the LumoState element, from which the slot edits pick one at random.
constexpr const char* slotTags[] = { "STATE_A", "STATE_B" };
// Root tag names that `damageAttributes` gives the LumoState element in place of its own.
const char* const otherRootTags[] = { "lumostate", "LUMOSTATE", "LumoStat", "PARAMETERS_LUMO" };

// Manifest lines that name what the installer must never delete, or nothing it could have written.
const char* const hostileManifestLines[] = { "User/Mine.zol",
                                             "user/Mine.zol",
                                             "Factory/../User/Mine.zol",
                                             "./User/Mine.zol",
                                             "Factory/Linked/Mine.zol",
                                             "Factory//Linked/./Mine.zol",
                                             "Factory\\Linked\\Mine.zol",
                                             "Factory/Linked",
                                             "Factory/Pipe.zol",
                                             "Factory/Zero.zol",
                                             "Factory/Retired.zol",
                                             "Factory",
                                             "Factory/",
                                             "/",
                                             "C:/Factory/Retired.zol",
                                             "~/Mine.zol",
                                             ".Zolvex-shipped-presets-v1.txt",
                                             "" };
// The manifest is rejoined with one of these, so a parser must take any of the three line ends.
const char* const lineEnds[] = { "\n", "\r\n", "\r" };

// Removes the first child with the tag, if there is one, and does nothing otherwise.
void removeAnyOf (juce::XmlElement& parent, const char* tag)
{
    if (auto* child = parent.getChildByName (tag))
        parent.removeChildElement (child, true);
}
} // namespace

// A readable name for each layer. A value outside the enum falls through the switch and gets an
// empty string.
const char* StateMutator::nameOf (Layer layer)
{
    switch (layer)
    {
        case Layer::hostBlock:
            return "HostBlock";
        case Layer::component:
            return "Component";
        case Layer::trailer:
            return "Trailer";
        case Layer::lumoStateText:
            return "LumoStateText";
        case Layer::lumoStateAttributes:
            return "LumoStateAttributes";
        case Layer::slotText:
            return "SlotText";
        case Layer::slotTree:
            return "SlotTree";
    }
    return "";
}

// Each call edits exactly one layer and returns a new block; the given state is never changed. A
// value outside the enum returns the state as given.
juce::MemoryBlock StateMutator::mutate (const juce::MemoryBlock& hostState, Layer layer)
{
    switch (layer)
    {
        case Layer::hostBlock:
            return damageHostBlock (hostState);

        case Layer::component:
        {
            const auto component = componentOf (hostState);
            // The component is copied into a std::string because `damageBytes` edits a string in
            // place.
            std::string bytes (static_cast<const char*> (component.getData()), component.getSize());
            damage.damageBytes (bytes);
            return withComponent (hostState, juce::MemoryBlock (bytes.data(), bytes.size()));
        }

        case Layer::trailer:
            return damageTrailer (hostState);

        case Layer::lumoStateText:
        {
            auto text = lumoStateTextOf (hostState);
            damage.damageBytes (text);
            return withLumoStateText (hostState, text);
        }

        case Layer::lumoStateAttributes:
            return damageAttributes (hostState);

        case Layer::slotText:
        {
            auto lumoState = lumoStateOf (hostState);
            const auto* tag = oneOf (slotTags);
            auto text = slotTextOf (*lumoState, tag);
            damage.damageBytes (text);
            setSlotText (*lumoState, tag, text);
            return withLumoState (hostState, *lumoState);
        }

        case Layer::slotTree:
            return damageSlotTree (hostState);
    }
    return hostState;
}

//==============================================================================
juce::MemoryBlock StateMutator::damageHostBlock (const juce::MemoryBlock& hostState)
{
    // the host parses its own block: damage it the way its XML allows, so only what reaches the plug-in changes
    auto head = hostBlockOf (hostState);
    // The copy of the component under IComponent is taken as text, so the cases below edit its
    // characters rather than its bytes.
    auto* component = head->getChildByName ("IComponent");
    const auto text = component->getAllSubText().toStdString();
    const auto replaceText = [] (juce::XmlElement& element, const juce::String& newText) {
        element.deleteAllTextElements();
        element.addTextElement (newText);
    };

    // Seven cases: cases 0 to 5 and the default, which takes 6.
    switch (below (7))
    {
        case 0:
            replaceText (*component, damage.someBase64Text (8000));
            break;
        case 1:
            // Cuts the text to a random length shorter than its own.
            replaceText (*component, text.substr (0, (size_t) below ((int) text.size())));
            break;
        case 2: // the size before the '.' no longer what the rest holds (the host itself trusts it up to its memory)
            // Keeps everything after the first '.' and puts a number from 0 to twice the text's
            // length in front. With no '.', find gives npos and npos + 1 wraps to 0, so the whole
            // text follows the new number.
            replaceText (*component,
                         juce::String (below ((int) text.size() * 2)) + "." + text.substr (text.find ('.') + 1));
            break;
        case 3:
            head->removeChildElement (component, true);
            break;
        case 4:
            if (auto* controller = head->getChildByName ("IEditController"))
                replaceText (*controller, damage.someBase64Text (2000));
            break;
        case 5:
        {
            auto edited = text;
            // Overwrites one to eight characters with base64 characters, so the text still reads
            // as base64 while its decoded bytes change.
            for (int i = 0, n = 1 + below (8); i < n && ! edited.empty(); ++i)
                edited[(size_t) below ((int) edited.size())] = lumo::test::Damage::base64Alphabet[below (64)];
            replaceText (*component, edited);
            break;
        }
        default: // a second component after the first
            // The copy is appended last, so the child at the last index is the copy whose text is
            // replaced.
            head->addChildElement (new juce::XmlElement (*component));
            replaceText (*head->getChildElement (head->getNumChildElements() - 1), damage.someBase64Text (4000));
            break;
    }

    juce::MemoryBlock result;
    // Writes the edited element back in JUCE's binary XML form, the form this layer is read from.
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

juce::MemoryBlock StateMutator::damageTrailer (const juce::MemoryBlock& hostState)
{
    const auto component = componentOf (hostState);
    const auto parts = splitComponent (component);
    // A trailer shorter than its frame has no frame to edit, so the component as a whole is
    // damaged instead.
    if (parts.trailer.getSize() < 15 + 2 * sizeof (std::uint64_t))
        return mutate (hostState, Layer::component);
    const auto trailerSize = (std::uint64_t) parts.trailer.getSize();
    // The frame is 8 bytes in front, an 8-byte size word and a 15-byte tail, as case 2 rebuilds
    // them. For a 100-byte trailer that leaves bytes 8 to 76 as data, the size word at 77 to 84
    // and the tail at 85 to 99.
    const auto frameSize = (std::uint64_t) (15 + 2 * sizeof (std::uint64_t));
    std::string trailer (static_cast<const char*> (parts.trailer.getData()), parts.trailer.getSize());

    // Size words that are off by one from the real data size, or match the whole component, or sit
    // on 32-bit and 64-bit limits, plus one random word.
    const std::uint64_t sizeWords[] = { 0,
                                        1,
                                        trailerSize - frameSize - 1,
                                        trailerSize - frameSize + 1,
                                        (std::uint64_t) component.getSize() - frameSize,
                                        (std::uint64_t) component.getSize() - frameSize + 1,
                                        (std::uint64_t) component.getSize(),
                                        0x7fffffffu,
                                        0x80000000u,
                                        std::uint64_t (1) << 32,
                                        std::uint64_t (1) << 63,
                                        ~std::uint64_t (0),
                                        ~std::uint64_t (0) - 22,
                                        (std::uint64_t) damage.random.nextInt64() };

    auto ours = std::string (static_cast<const char*> (parts.ours.getData()), parts.ours.getSize());
    switch (below (6))
    {
        case 0:
        {
            const auto damaged = withTrailerSizeWord (component, oneOf (sizeWords));
            return withComponent (hostState, damaged);
        }
        case 1: // the marker
            // Edits one of the last 15 bytes. The XOR value is 1 to 255 and never 0, so the byte
            // always changes.
            trailer[trailer.size() - 1 - (size_t) below (15)] ^= (char) (1 + below (255));
            break;
        case 2: // the private data only, its frame kept
        {
            // With the frame above, this takes the data between the 8 leading bytes and the size
            // word. After damage, the size word is written to match the new data length, so only
            // the data's content is wrong.
            auto data = trailer.substr (8, trailer.size() - frameSize);
            damage.damageBytes (data);
            std::uint64_t size = data.size();
            trailer = std::string (8, '\0') + data + std::string (reinterpret_cast<const char*> (&size), 8)
                      + trailer.substr (trailer.size() - 15);
            break;
        }
        case 3:
            trailer.clear();
            break;
        case 4:
            // Appends the trailer to itself, giving two frames one after the other.
            trailer += trailer;
            break;
        default: // the zero word in front
            // Writes a random value into one of the 8 leading bytes.
            trailer[(size_t) below (8)] = (char) below (256);
            break;
    }
    // The component is rebuilt as our own bytes followed by the edited trailer.
    ours += trailer;
    return withComponent (hostState, juce::MemoryBlock (ours.data(), ours.size()));
}

juce::MemoryBlock StateMutator::damageAttributes (const juce::MemoryBlock& hostState)
{
    auto lumoState = lumoStateOf (hostState);
    // Makes one to three edits. The attribute count is read again before each edit, so an
    // attribute removed earlier is not picked later.
    for (int edit = 0, edits = 1 + below (3); edit < edits; ++edit)
    {
        const auto numAttributes = lumoState->getNumAttributes();
        switch (below (9))
        {
            case 0:
                if (numAttributes > 0)
                    lumoState->setAttribute (lumoState->getAttributeName (below (numAttributes)), damage.someText());
                break;
            case 1:
                if (numAttributes > 0)
                    lumoState->removeAttribute (lumoState->getAttributeName (below (numAttributes)));
                break;
            case 2:
                // Adds an attribute with a name unknown to the reader.
                lumoState->setAttribute ("x" + juce::String (below (1000)), damage.someText());
                break;
            case 3:
                // Puts damaged text into one of the base attributes.
                lumoState->setAttribute (below (2) == 0 ? "baseA" : "baseB", damage.someBaseText());
                break;
            case 4:
                removeAnyOf (*lumoState, oneOf (slotTags));
                break;
            case 5:
                // Replaces a slot child's text with plain text or with random base64.
                setSlotChildText (
                    *lumoState, oneOf (slotTags), below (2) == 0 ? damage.someText() : damage.someBase64Text (3000));
                break;
            case 6: // the size before the '.' no longer what follows holds
            {
                const auto* tag = oneOf (slotTags);
                if (const auto* slot = lumoState->getChildByName (tag))
                    setSlotChildText (*lumoState,
                                      tag,
                                      juce::String (below (2) == 0 ? -1 : below (1 << 20)) + "."
                                          + slot->getAllSubText().fromFirstOccurrenceOf (".", false, false));
                break;
            }
            case 7:
                if (const auto* slot = lumoState->getChildByName (oneOf (slotTags)))
                    lumoState->addChildElement (new juce::XmlElement (*slot));
                break;
            default:
                // The default covers cases 8 and up and renames the root element.
                lumoState->setTagName (oneOf (otherRootTags));
                break;
        }
    }
    return withLumoState (hostState, *lumoState);
}

juce::MemoryBlock StateMutator::damageSlotTree (const juce::MemoryBlock& hostState)
{
    auto lumoState = lumoStateOf (hostState);
    const auto* tag = oneOf (slotTags);
    auto tree = slotTreeOf (*lumoState, tag);
    // When the chosen slot has no readable tree, the state is returned unchanged, with no edit
    // made.
    if (! tree.isValid())
        return hostState;

    for (int edit = 0, edits = 1 + below (3); edit < edits; ++edit)
        damage.damageTree (tree);
    setSlotTree (*lumoState, tag, tree);
    return withLumoState (hostState, *lumoState);
}

//==============================================================================
std::string StateMutator::damageFileBytes (std::string bytes)
{
    damage.damageBytes (bytes);
    return bytes;
}

std::string StateMutator::damageManifestLines (const std::string& manifest)
{
    juce::StringArray lines;
    // Splits the manifest on its line ends, so the original separators are lost and chosen again
    // at the end.
    lines.addLines (juce::String::fromUTF8 (manifest.data(), (int) manifest.size()));

    for (int edit = 0, edits = 1 + below (4); edit < edits; ++edit)
    {
        // An insert position from 0 to the line count, so inserting at the count appends a new
        // last line.
        const auto at = below (lines.size() + 1);
        switch (below (7))
        {
            case 0:
                lines.insert (at, oneOf (hostileManifestLines));
                break;
            case 1: // slashes, alone or before a path
                lines.insert (at,
                              juce::String::repeatedString ("/", 1 + below (20000))
                                  + (below (2) == 0 ? juce::String() : juce::String ("Factory/Linked/Mine.zol")));
                break;
            case 2: // longer than a path can be, or just within it
                // From 4060 to 4139 slashes before one of the lines above.
                lines.insert (at, juce::String::repeatedString ("/", 4060 + below (80)) + oneOf (hostileManifestLines));
                break;
            case 3:
                if (lines.size() > 0)
                    lines.remove (below (lines.size()));
                break;
            case 4:
                if (lines.size() > 0)
                    for (int i = 0, n = 1 + below (100); i < n; ++i)
                        lines.insert (at, lines[below (lines.size())]);
                break;
            case 5:
                lines.insert (at, damage.someText());
                break;
            default: // another separator between the folders
                if (lines.size() > 0)
                {
                    const auto line = below (lines.size());
                    // Changes every '/' in one line to '\' or to "//".
                    lines.set (line, lines[line].replace ("/", below (2) == 0 ? "\\" : "//"));
                }
                break;
        }
    }
    // Joins the lines with one random line end and adds a final newline half the time.
    return lines.joinIntoString (oneOf (lineEnds)).toStdString() + (below (2) == 0 ? "\n" : "");
}

std::string StateMutator::damagePresetTree (const std::string& preset)
{
    // The preset's text is parsed into a value tree, and the edits are made on that tree.
    auto tree = juce::ValueTree::fromXml (juce::String::fromUTF8 (preset.data(), (int) preset.size()));
    for (int edit = 0, edits = 1 + below (3); edit < edits; ++edit)
        damage.damageTree (tree);

    juce::MemoryOutputStream text;
    // When the edited tree gives no XML, the result is an empty string.
    if (const auto xml = tree.createXml())
        xml->writeTo (text);
    return text.toString().toStdString();
}

} // namespace lumo::host
