/*
 * Smooths the dry/wet mix and the multiplicative output gain. Once per block, it either fills a
 * per-sample gain table while the gain ramps or settles on one block value. Call prepare off the
 * audio thread first, then snap or setBlockTarget, then prepareBlock before each block's sample
 * loop.
 */
#include "engine/stages/MixAndOutputGain.h"

void MixAndOutputGain::prepare (double sampleRate, int maximumBlockSize)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    mixSmooth.reset (rate, 0.025);
    outputGainSmooth.reset (rate, 0.025);
    // At least one slot, so a zero or negative block size still leaves a table to index.
    outputGainRamp.assign ((size_t) juce::jmax (1, maximumBlockSize), 1.0f);
    isGainRamping = false;
    blockGain = outputGainSmooth.getCurrentValue();
}

void MixAndOutputGain::snap (float newMix, float outputGain) noexcept
{
    mixSmooth.setCurrentAndTargetValue (newMix);
    outputGainSmooth.setCurrentAndTargetValue (outputGain);
}

void MixAndOutputGain::setBlockTarget (float newMix, float outputGain) noexcept
{
    mixSmooth.setTargetValue (newMix);
    outputGainSmooth.setTargetValue (outputGain);
}

void MixAndOutputGain::prepareBlock (int numSamples) noexcept
{
    jassert (numSamples <= (int) outputGainRamp.size()); // the engine splits longer blocks
    isGainRamping = outputGainSmooth.isSmoothing();
    if (isGainRamping)
    {
        // Clamped as well as asserted, so a release build never writes past the table.
        const auto n = juce::jmin (numSamples, (int) outputGainRamp.size());
        for (int i = 0; i < n; ++i)
            outputGainRamp[(size_t) i] = outputGainSmooth.getNextValue();
    }
    else
    {
        outputGainSmooth.skip (numSamples);
        blockGain = outputGainSmooth.getCurrentValue();
    }
}
