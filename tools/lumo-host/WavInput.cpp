/*
 * Validates a WAV or RF64 file by walking its RIFF chunks before any decoding, and turns each
 * failure into a message saying what the file seems to be. inspectWav does this for a path.
 * WavFileSource::open runs it, then opens the file again for JUCE's WAV reader, and checks that
 * the reader agrees with the header on channel count and length. A file whose data size was never
 * filled in is given to the reader through CompletedHeaderStream, which patches the header's sizes
 * on the fly. readNext then reads consecutive frames from a running position.
 */
#include "tools/lumo-host/WavInput.h"

#include <algorithm>
#include <cstring>

namespace lumo::host
{
namespace
{
// Appended to every message about an encoding that cannot be read, so the user sees what is
// accepted.
constexpr auto readableEncodings = "it reads 8-, 16-, 24- and 32-bit PCM and 32-bit float";
constexpr juce::uint16 pcmTag = 1, floatTag = 3, extensibleTag = 0xfffe;

/** The bytes of a WAVE_FORMAT_EXTENSIBLE sub-format after its leading format tag: the rest of the standard
    KSDATAFORMAT GUID. */
constexpr unsigned char subFormatGuidTail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

/** Little-endian reads that report a short read, so a cut-off header is never taken for zeros. */
class HeaderReader
{
public:
    // Only a reference is kept, so the stream must outlive the reader.
    explicit HeaderReader (juce::FileInputStream& s) : stream (s) {}

    // Seeks to an absolute offset. The result is true only when the full count was read, so a file
    // cut short fails instead of yielding partial data.
    bool bytesAt (juce::int64 position, void* destination, int numBytes)
    {
        return stream.setPosition (position) && stream.read (destination, numBytes) == numBytes;
    }

    bool tagAt (juce::int64 position, juce::String& tag)
    {
        char text[4] {};

        if (! bytesAt (position, text, 4))
            return false;

        tag = juce::String (text, 4);
        return true;
    }

    template <typename Integer> bool integerAt (juce::int64 position, Integer& value)
    {
        unsigned char bytes[sizeof (Integer)] {};

        if (! bytesAt (position, bytes, (int) sizeof (Integer)))
            return false;

        // value is left untouched when the read falls short.
        value = 0;

        // Assembled from the last byte down, so the first byte is the least significant: bytes
        // 0x10 0x27 give 0x2710, i.e. 10000.
        for (int i = (int) sizeof (Integer) - 1; i >= 0; --i)
            value = (Integer) ((value << 8) | bytes[i]);

        return true;
    }

private:
    juce::FileInputStream& stream;
};

/** What a file that is not a WAV file seems to be, from its first bytes. */
juce::String describeOtherFile (const juce::MemoryBlock& start)
{
    // start holds at most the first 64 bytes of the file.
    const auto* bytes = static_cast<const unsigned char*> (start.getData());
    const auto size = (int) start.getSize();
    const auto startsWith = [&] (const char* magic) {
        return size >= (int) std::strlen (magic) && std::memcmp (bytes, magic, std::strlen (magic)) == 0;
    };

    if (startsWith ("OggS"))
        return "is an Ogg file, not WAV";
    if (startsWith ("fLaC"))
        return "is a FLAC file, not WAV";
    if (startsWith ("ID3") || (size >= 2 && bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0))
        return "is an MP3 file, not WAV";
    if (startsWith ("FORM"))
        return "is an AIFF file, not WAV";
    if (startsWith ("RIFF"))
        return "is a RIFF file but not WAVE audio";

    // Any control byte other than newline, carriage return or tab marks the file as binary;
    // otherwise it is called text.
    for (int i = 0; i < size; ++i)
        if (bytes[i] < 0x20 && bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != '\t')
            return "is not a WAV file (it does not start with RIFF or RF64)";

    return "is text, not a WAV file";
}

juce::String describeEncoding (juce::uint16 tag, int bits)
{
    switch (tag)
    {
        case pcmTag:
            return juce::String (bits) + "-bit PCM";
        case floatTag:
            return juce::String (bits) + "-bit float";
        case 2:
            return "ADPCM";
        case 6:
            return "A-law";
        case 7:
            return "mu-law";
        case 0x11:
            return "IMA ADPCM";
        case 0x55:
            return "MP3";
        default:
            break;
    }

    if (tag >= 0x674f && tag <= 0x6771)
        return "Ogg Vorbis";

    // Unnamed tags are shown as four hex digits: tag 0x50 gives "encoding 0x0050".
    return "encoding 0x" + juce::String::toHexString ((int) tag).paddedLeft ('0', 4);
}

bool isReadableEncoding (juce::uint16 tag, int bits)
{
    return (tag == pcmTag && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (tag == floatTag && bits == 32);
}

/** The header checks proper, on an opened file; the reason without the file's name. */
bool inspectStream (juce::FileInputStream& stream, WavHeader& header, juce::String& reason)
{
    const auto fileSize = stream.getTotalLength();

    if (fileSize == 0)
    {
        reason = "is empty";
        return false;
    }

    juce::MemoryBlock start;
    // The first bytes are kept for describeOtherFile before HeaderReader starts seeking.
    stream.readIntoMemoryBlock (start, 64);
    HeaderReader read (stream);
    juce::String riff, wave;

    // The RIFF header is the tag at 0, a 32-bit size at 4, and "WAVE" at 8. A short read fails
    // like a wrong tag.
    if (! read.tagAt (0, riff) || ! (riff == "RIFF" || riff == "RF64") || ! read.tagAt (8, wave) || wave != "WAVE")
    {
        // "truncated" is reported only when a RIFF or RF64 tag was read but the file is under 12
        // bytes; anything else is identified from its first bytes.
        reason = (riff == "RIFF" || riff == "RF64") && fileSize < 12 ? "is truncated: it ends inside its RIFF header"
                                                                     : describeOtherFile (start);
        return false;
    }

    juce::uint64 rf64DataSize = 0;
    juce::String tag;

    // RF64 requires ds64 as the first chunk, at 12. Its 64-bit data size sits at 28, after the
    // 64-bit RIFF size that starts the chunk body.
    if (riff == "RF64" && (! read.tagAt (12, tag) || tag != "ds64" || ! read.integerAt (28, rf64DataSize)))
    {
        reason = "is an RF64 file without its ds64 chunk";
        return false;
    }

    auto hasFormat = false, hasData = false;
    juce::uint16 formatTag = 0, channels = 0, bits = 0;
    juce::uint32 rate = 0;
    juce::int64 dataStart = 0;
    juce::uint64 dataSize = 0;
    auto isStreamed = false;

    // The walk stops once both chunks are found or when no 8-byte chunk header fits. Because of
    // the loop condition, the two unchecked reads below always have their bytes.
    for (juce::int64 position = 12; position + 8 <= fileSize && ! (hasFormat && hasData);)
    {
        juce::uint32 chunkSize = 0;
        read.tagAt (position, tag);
        read.integerAt (position + 4, chunkSize);
        const auto body = position + 8;
        juce::uint64 bodySize = chunkSize;

        if (tag == "fmt ")
        {
            // Within the body, the format tag is at 0, channels at 2, sample rate at 4 and bits
            // per sample at 14.
            if (chunkSize < 16 || ! read.integerAt (body, formatTag) || ! read.integerAt (body + 2, channels)
                || ! read.integerAt (body + 4, rate) || ! read.integerAt (body + 14, bits))
            {
                reason = "is truncated or damaged: its format chunk is cut short";
                return false;
            }

            if (formatTag == extensibleTag)
            {
                unsigned char subFormat[16] {};

                // The extensible sub-format GUID starts at body offset 24, so the chunk must be at
                // least 40 bytes.
                if (chunkSize < 40 || ! read.bytesAt (body + 24, subFormat, 16))
                {
                    reason = "is truncated or damaged: its extensible format chunk is cut short";
                    return false;
                }

                // The GUID's first two bytes, little-endian, replace the extensible tag, so
                // extensible PCM and float are judged like plain PCM and float.
                formatTag = (juce::uint16) (subFormat[0] | (subFormat[1] << 8));

                if (std::memcmp (subFormat + 2, subFormatGuidTail, sizeof (subFormatGuidTail)) != 0)
                {
                    reason = "holds audio in an extensible sub-format lumo-host does not read ("
                             + juce::String (readableEncodings) + ")";
                    return false;
                }
            }

            hasFormat = true;
        }
        else if (tag == "data")
        {
            // A WAV file written to a pipe could not go back to fill in its size: 0 or 0xffffffff there means "up to
            // the end of the file". An RF64 file keeps the real size of its data in the ds64 chunk.
            isStreamed = riff == "RIFF" && (chunkSize == 0 || chunkSize == 0xffffffffu);
            if (isStreamed)
                dataSize = (juce::uint64) std::max (juce::int64 (0), fileSize - body);
            else
                dataSize = riff == "RF64" && chunkSize == 0xffffffffu ? rf64DataSize : chunkSize;
            // The data body is skipped by its real size, which for RF64 comes from ds64. A
            // streamed data chunk runs to the end of the file and so ends the walk.
            bodySize = dataSize;
            dataStart = body;
            hasData = true;
        }

        // Chunks are padded to an even length: a 3-byte chunk at 12 puts the next one at 12 + 8 +
        // 4 = 24.
        position = body + (juce::int64) (bodySize + (bodySize & 1));
    }

    if (! hasFormat || ! hasData)
    {
        reason = juce::String ("is truncated or damaged: it has no ") + (hasFormat ? "data" : "format") + " chunk";
        return false;
    }

    if (! isReadableEncoding (formatTag, bits))
    {
        reason = "holds " + describeEncoding (formatTag, bits) + " audio, which lumo-host does not read ("
                 + readableEncodings + ")";
        return false;
    }

    if (channels == 0 || rate == 0)
    {
        reason =
            "is damaged: its header says " + juce::String (channels) + " channels at " + juce::String (rate) + " Hz";
        return false;
    }

    // bits is a multiple of 8 here, e.g. stereo 24-bit gives (2 * 24) / 8 = 6 bytes per frame.
    const auto frameBytes = (juce::uint64) channels * bits / 8;
    // Counted from the data start to the end of the file, so chunks after the data count as held.
    const auto heldBytes = (juce::uint64) (fileSize - dataStart);

    if (heldBytes < dataSize)
    {
        reason = "is truncated: header says " + juce::String ((juce::int64) (dataSize / frameBytes))
                 + " frames, file holds " + juce::String ((juce::int64) (heldBytes / frameBytes));
        return false;
    }

    auto numFrames = (juce::int64) (dataSize / frameBytes);
    // For stereo 16-bit, frameBytes is 4 and the cap is 1073741823 frames.
    if (isStreamed) // the reader is shown the size in the header's 32 bits: whole frames, as many as fit
        numFrames = std::min (numFrames, (juce::int64) (0xffffffffu / frameBytes));

    header = { (int) channels, (double) rate, (int) bits, formatTag == floatTag, numFrames, isStreamed, dataStart };

    // header is filled in even when this check fails.
    if (header.numFrames == 0)
    {
        reason = "holds no audio (0 frames)";
        return false;
    }

    return true;
}
/** A streamed WAV file as its writer would have finished it: the RIFF and data sizes of its header filled in from
    what the file holds, the rest read from the file as it is. JUCE's reader then reads it like any other. */
class CompletedHeaderStream : public juce::InputStream
{
public:
    // Copies everything up to the data body into head, then patches the RIFF size at offset 4 and
    // the data size just before the data. Example: dataStart 44, stereo 16-bit, 1000 frames gives
    // a data size of 4000 and a RIFF size of 44 - 8 + 4000 = 4036.
    CompletedHeaderStream (std::unique_ptr<juce::FileInputStream> f, const WavHeader& header) : file (std::move (f))
    {
        const auto dataBytes = (juce::uint32) (header.numFrames * header.numChannels * (header.bitsPerSample / 8));
        file->setPosition (0);
        file->readIntoMemoryBlock (head, (ssize_t) header.dataStart);

        // The sizes are patched only when the whole head was read and it is long enough to hold
        // the RIFF size.
        if ((juce::int64) head.getSize() == header.dataStart && header.dataStart >= 12)
        {
            putSize (
                4,
                (juce::uint32) std::min<juce::uint64> (0xffffffffu, (juce::uint64) header.dataStart - 8 + dataBytes));
            putSize ((size_t) header.dataStart - 4, dataBytes);
        }

        // The stream ends where the counted data ends; bytes past the frame cap are hidden from
        // the reader.
        length = header.dataStart + dataBytes;
        file->setPosition (0);
    }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    // Out-of-range positions are clamped to the stream's bounds rather than reported as a failure.
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit (juce::int64 (0), length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* bytes = static_cast<char*> (destination);
        auto total = 0;
        // A negative maxBytes reads nothing, and no read goes past length.
        const auto wanted = (int) std::min ((juce::int64) std::max (0, maxBytes), length - position);

        // Bytes within the header come from the patched copy; the rest come from the file at the
        // same offsets.
        if (position < (juce::int64) head.getSize())
        {
            const auto fromHead = (int) std::min ((juce::int64) wanted, (juce::int64) head.getSize() - position);
            std::memcpy (bytes, static_cast<const char*> (head.getData()) + position, (size_t) fromHead);
            total = fromHead;
            position += fromHead;
        }

        if (total < wanted && file->setPosition (position))
        {
            const auto got = file->read (bytes + total, wanted - total);
            if (got > 0)
            {
                total += got;
                position += got;
            }
        }

        return total;
    }

private:
    void putSize (size_t offset, juce::uint32 value)
    {
        auto* bytes = static_cast<unsigned char*> (head.getData()) + offset;
        for (int i = 0; i < 4; ++i)
            bytes[i] = (unsigned char) ((value >> (8 * i)) & 0xff);
    }

    std::unique_ptr<juce::FileInputStream> file;
    juce::MemoryBlock head;
    juce::int64 length = 0, position = 0;
};
} // namespace

bool inspectWav (const NativePath& path, WavHeader& header, juce::String& error)
{
    const auto file = path.forSystemCalls();
    juce::String reason;

    if (! file.exists())
        reason = "does not exist";
    else if (file.isDirectory())
        reason = "is a folder, not a file";
    else
    {
        juce::FileInputStream stream (file);

        if (stream.failedToOpen())
            reason = "cannot be opened: " + stream.getStatus().getErrorMessage();
        else if (inspectStream (stream, header, reason))
            return true;
    }

    // Every reason is worded to follow the path, e.g. "<path> is empty".
    error = path.readable() + " " + reason;
    return false;
}

//==============================================================================
std::unique_ptr<WavFileSource> WavFileSource::open (const NativePath& path, juce::String& error)
{
    WavHeader header;

    if (! inspectWav (path, header, error))
        return {};

    // After inspection the file is opened a second time for decoding; inspectWav's stream was
    // already closed.
    auto stream = std::make_unique<juce::FileInputStream> (path.forSystemCalls());
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (stream->openedOk())
    {
        std::unique_ptr<juce::InputStream> input = std::move (stream);
        // input still holds the FileInputStream moved into it just above, which is what the cast
        // takes back.
        if (header.isStreamed)
            input = std::make_unique<CompletedHeaderStream> (
                std::unique_ptr<juce::FileInputStream> (static_cast<juce::FileInputStream*> (input.release())), header);
        // Passing true gives the stream to the reader, and JUCE deletes it if no reader is made.
        reader.reset (juce::WavAudioFormat().createReaderFor (input.release(), true));
    }

    // Guards against JUCE's reader seeing a different file than inspectStream did, e.g. fewer
    // frames than the header promised.
    if (reader == nullptr || (int) reader->numChannels != header.numChannels
        || reader->lengthInSamples < header.numFrames)
    {
        error = path.readable() + " could not be decoded as its header describes it";
        return {};
    }

    return std::unique_ptr<WavFileSource> (new WavFileSource (header, std::move (reader)));
}

WavFileSource::WavFileSource (const WavHeader& h, std::unique_ptr<juce::AudioFormatReader> r)
    : header (h), reader (std::move (r))
{
}

// Frames are read from the running position into the first header.numChannels channels of the
// buffer.
bool WavFileSource::readNext (juce::AudioBuffer<float>& buffer, int numFrames, juce::String& error)
{
    if (! reader->read (buffer.getArrayOfWritePointers(), header.numChannels, position, numFrames))
    {
        error = "reading the input failed at frame " + juce::String (position);
        return false;
    }

    position += numFrames;
    return true;
}

} // namespace lumo::host
