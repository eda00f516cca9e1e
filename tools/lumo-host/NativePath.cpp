/*
 * Keeps a path as raw bytes and does all its path arithmetic on those bytes by searching for '/',
 * so a name that is not UTF-8 is never decoded. Besides the empty default, fromArgument and
 * fromSystem are the ways in. getFileName, getParentDirectory and getSiblingFile cut at the last
 * '/'. readable and forSystemCalls are the two ways out into JUCE text.
 */
#include "tools/lumo-host/NativePath.h"

#include "tools/lumo-host/NameBytes.h"

#include <cstdlib>
#include <filesystem>

namespace lumo::host
{

NativePath NativePath::fromArgument (const std::string& typed)
{
    // std::filesystem keeps a path's bytes as they are on Linux; nothing here decodes them.
    namespace fs = std::filesystem;
    auto path = fs::path (typed);

    if (path.is_relative())
    {
        std::error_code error;
        // When the working folder cannot be read, the path is left relative rather than failing.
        const auto here = fs::current_path (error);

        if (! error)
            path = here / path;
    }

    // lexically_normal drops "." and folds ".." on the text alone, without touching the disk; a
    // trailing '/' it keeps is removed below.
    auto normal = path.lexically_normal().native();

    // The size check keeps the root "/" whole.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();

    return NativePath (normal);
}

NativePath NativePath::fromSystem (const char* absolute) { return NativePath (absolute != nullptr ? absolute : ""); }

std::string NativePath::getFileName() const
{
    const auto slash = bytes.rfind ('/');
    return slash == std::string::npos ? bytes : bytes.substr (slash + 1);
}

NativePath NativePath::getParentDirectory() const
{
    const auto slash = bytes.rfind ('/');

    // A bare name with no '/' has no parent here, so the result is empty.
    if (slash == std::string::npos)
        return {};

    // The parent of "/a.wav" is "/" rather than an empty string.
    return NativePath (slash == 0 ? std::string ("/") : bytes.substr (0, slash));
}

NativePath NativePath::getSiblingFile (const std::string& name) const
{
    const auto parent = getParentDirectory().bytes;
    // Avoids a double slash at the root: "/a.wav" with the name "b.wav" gives "/b.wav".
    return NativePath ((parent == "/" ? parent : parent + "/") + name);
}

bool NativePath::hasSuffix (std::string_view suffix) const
{
    const auto name = getFileName();

    if (name.size() < suffix.size())
        return false;

    const auto ending = std::string_view (name).substr (name.size() - suffix.size());

    // Only ASCII letters are folded, so bytes above 0x7f compare exactly as they are.
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };

    for (size_t i = 0; i < suffix.size(); ++i)
        if (lower (ending[i]) != lower (suffix[i]))
            return false;

    return true;
}

juce::String NativePath::readable() const { return readableText (bytes); }

juce::File NativePath::forSystemCalls() const
{
    // String's start-to-end constructor copies UTF-8 bytes as they are; its other constructors decode them.
    const auto* start = bytes.data();
    return juce::File::createFileWithoutCheckingPath (
        juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + bytes.size())));
}

NativePath NativePath::resolved() const
{
    if (bytes.empty())
        return {};

    // With a null buffer, realpath allocates its result with malloc, hence the free. On failure it
    // returns null, which fromSystem turns into an empty path.
    auto* real = ::realpath (bytes.c_str(), nullptr);
    const auto path = fromSystem (real);
    std::free (real);
    return path;
}

} // namespace lumo::host
