#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Files and folders named by their bytes, as Linux keeps names: in any encoding, not only UTF-8. A name that is not
    UTF-8 must never become a juce::String (JUCE overruns the block it copies such a name into), so these helpers,
    unlike juce::File's, never make one of a name they find. */
namespace lumo::test::bytenames
{
/** The path of a name below a folder, as bytes: folder's own path (UTF-8) and the name as it is. */
std::string pathIn (const juce::File& folder, const std::string& relativePath);

/** Creates the folders on the way to path and a file there holding text; false when any step fails. */
bool writeFile (const std::string& path, const std::string& text);

/** Creates a folder and the folders on the way; false when it cannot. */
bool makeFolders (const std::string& path);

/** A file's bytes; empty when it cannot be read. */
std::string readFile (const std::string& path);

/** Everything below folder, each entry as its path relative to it followed by " = " and a file's bytes or "<folder>"
    or "<link to ...>", sorted: two listings differ when any name or any file's bytes differ. */
std::vector<std::string> treeOf (const std::string& folder);

/** Removes folder and everything below it, links as links; names in any encoding. */
void removeTree (const std::string& folder);

/** The bytes with every byte outside printable ASCII as \xNN: names that are not UTF-8, readable in a message. */
std::string escaped (const std::string& bytes);
} // namespace lumo::test::bytenames
