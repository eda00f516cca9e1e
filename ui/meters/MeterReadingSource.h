#pragma once

/** Where the meters read the engine's published readings: the processor in the plug-in, a stand-in in tests.
    Called on the message thread while the audio thread writes; no call may lock or block. */
class MeterReadingSource
{
public:
    virtual ~MeterReadingSource() = default;

    /** The engine's block counter: it moves once per processed block. */
    virtual int getMeterUpdateCount() const = 0;
    /** Output peak level of a channel in dB, -100 when silent. */
    virtual float getOutputLevelDb (int channel) const = 0;
    /** Gain reduction of a channel in dB, 0 or below. */
    virtual float getGainReductionDb (int channel) const = 0;
    virtual int getTotalNumOutputChannels() const = 0;
};
