#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace lumo::host
{

/** A path as the file system takes it: the bytes typed, made absolute, which need not be UTF-8 (see NameBytes.h).
    Its names are taken apart and checked as bytes here, and shown through readable(). */
class NativePath
{
public:
    NativePath() = default;

    /** A path as typed on the command line, made absolute against the working folder, with "." and ".." taken off
        the text as JUCE's File takes them off, and no trailing '/'. */
    static NativePath fromArgument (const std::string& typed);

    /** An absolute path as the system gave it (realpath() or getcwd()). */
    static NativePath fromSystem (const char* absolute);

    bool isEmpty() const noexcept { return bytes.empty(); }
    const char* c_str() const noexcept { return bytes.c_str(); }
    const std::string& getBytes() const noexcept { return bytes; }

    /** The last name in the path: what follows its last '/'. */
    std::string getFileName() const;
    NativePath getParentDirectory() const;
    NativePath getSiblingFile (const std::string& name) const;

    /** True when the file name ends in suffix, ASCII letters in any case (".wav" takes "take.WAV"). */
    bool hasSuffix (std::string_view suffix) const;

    /** The path for messages: UTF-8 as it is, any other byte as "\xNN". */
    juce::String readable() const;

    /** A juce::File whose text holds these very bytes, for code that only hands the path to the system: JUCE's file
        streams and stat-based queries (exists, isDirectory, getSize) and our own file helpers do. Path arithmetic
        on it (getFileName, getParentDirectory, getChildFile, comparisons) would decode bytes that need not be UTF-8:
        use this class for that. */
    juce::File forSystemCalls() const;

    /** The path with every symbolic link on the way resolved; empty when it cannot be (missing, dangling, a loop). */
    NativePath resolved() const;

private:
    explicit NativePath (std::string b) : bytes (std::move (b)) {}

    std::string bytes;
};

} // namespace lumo::host
