#include "engine/stages/ToneEqualiser.h"

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/DesignLimits.h"

void ToneEqualiser::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    for (auto* s : { &bankFade, &depthSmooth, &tiltSmooth, &claritySmooth })
        s->reset (sampleRate, rampSeconds);
    bankFade.setCurrentAndTargetValue (0.0f);
}

ToneEqualiser::Design ToneEqualiser::makeDesign (float tiltDb, float clarityDb, float depthDb) const noexcept
{
    const auto at = [this] (double hz) { return DesignLimits::limitFrequency (hz, sampleRate); };
    using C = juce::IIRCoefficients;
    return { {
        C::makeHighShelf (sampleRate, at (3000.0), 0.5, Decibels::toGain (clarityDb)),
        C::makeLowShelf (sampleRate, at (110.0), 0.707, Decibels::toGain (depthDb)),
        C::makeLowShelf (sampleRate, at (550.0), 0.55, Decibels::toGain (-tiltDb / 2.0f)),
        C::makeHighShelf (sampleRate, at (550.0), 0.55, Decibels::toGain (tiltDb / 2.0f)),
    } };
}

void ToneEqualiser::writeBank (Bank& bank, const Design& design) noexcept
{
    for (size_t stage = 0; stage < bank.size(); ++stage)
    {
        bank[stage].setCoefficients (design[stage]);
        bank[stage].reset(); // the bank that fades in starts from silence
    }
}

void ToneEqualiser::resetBanks (float tiltDb, float clarityDb, float depthDb) noexcept
{
    const auto design = makeDesign (tiltDb, clarityDb, depthDb);
    writeBank (bankA, design);
    writeBank (bankB, design);
    isBankAActive = true;
    isPending = false;
    bankFade.setCurrentAndTargetValue (0.0f);
    isFading = false;
    fade = 0.0f;
}

void ToneEqualiser::designBank (float tiltDb, float clarityDb, float depthDb) noexcept
{
    const auto design = makeDesign (tiltDb, clarityDb, depthDb);
    if (isBankAActive)
    {
        writeBank (bankB, design);
        bankFade.setTargetValue (1.0f);
        isBankAActive = false;
    }
    else
    {
        writeBank (bankA, design);
        bankFade.setTargetValue (0.0f);
        isBankAActive = true;
    }
}

void ToneEqualiser::update (float tiltDb, float clarityDb, float depthDb) noexcept
{
    const std::array<float, 3> tone { tiltDb, clarityDb, depthDb };
    auto isSame = true;
    for (size_t i = 0; i < tone.size(); ++i)
        isSame = isSame && std::isfinite (lastTone[i]) && std::abs (tone[i] - lastTone[i]) <= 1.0e-6f;

    if (! isSame)
    {
        lastTone = tone;
        if (! bankFade.isSmoothing())
            designBank (tiltDb, clarityDb, depthDb);
        else
        {
            pendingTone = tone;
            isPending = true;
        }
    }

    // a change that arrived during a crossfade waits for it; only the latest one is kept
    if (isPending && ! bankFade.isSmoothing())
    {
        isPending = false;
        designBank (pendingTone[0], pendingTone[1], pendingTone[2]);
    }
}

void ToneEqualiser::snapSettings (float tiltDb, float clarityDb, float depthDb) noexcept
{
    tiltSmooth.setCurrentAndTargetValue (tiltDb);
    claritySmooth.setCurrentAndTargetValue (clarityDb);
    depthSmooth.setCurrentAndTargetValue (depthDb);
}

void ToneEqualiser::setSettingTargets (float tiltDb, float clarityDb, float depthDb) noexcept
{
    tiltSmooth.setTargetValue (tiltDb);
    claritySmooth.setTargetValue (clarityDb);
    depthSmooth.setTargetValue (depthDb);
}

void ToneEqualiser::advanceSettings (int numSamples) noexcept
{
    for (auto* s : { &depthSmooth, &tiltSmooth, &claritySmooth })
        s->skip (numSamples);
}
