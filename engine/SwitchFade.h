#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Dips the wet signal to silence and brings it back while a compressor type, limiter mode or release mode
    change takes effect, so the switch is not heard as a click. Audio thread; the mix applies the value. */
class SwitchFade
{
public:
    SwitchFade() = default;

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        smoother.reset (sampleRate, switchFadeMs / 1000.0);
        snap();
    }

    /** Back to fully open with no fade running. */
    void snap() noexcept
    {
        smoother.setCurrentAndTargetValue (1.0f);
        state = State::idle;
        countdown = 0;
    }

    /** Starts (or restarts, from wherever the fade stands) the dip towards silence. */
    void begin() noexcept
    {
        smoother.setTargetValue (0.0f);
        state = State::fadingOut;
        countdown = stateLength();
    }

    /** Once per output sample: the fade gain for this sample, 0..1. */
    float next() noexcept
    {
        const auto value = smoother.getNextValue();
        switch (state)
        {
            case State::fadingOut:
                if (--countdown <= 0 || value <= 0.001f)
                {
                    smoother.setTargetValue (1.0f);
                    state = State::fadingIn;
                    countdown = stateLength();
                }
                break;
            case State::fadingIn:
                if (--countdown <= 0 || value >= 0.999f)
                {
                    smoother.setCurrentAndTargetValue (1.0f);
                    state = State::idle;
                }
                break;
            case State::idle:
                break;
        }
        return value;
    }

    bool isFading() const noexcept { return state != State::idle; }

private:
    enum class State
    {
        idle,
        fadingOut,
        fadingIn
    };

    int stateLength() const noexcept { return juce::roundToInt (switchFadeMs / 1000.0 * sampleRate); }

    static constexpr double switchFadeMs = 10.0; // short enough to pass unnoticed, long enough not to click
    juce::SmoothedValue<float> smoother { 1.0f };
    double sampleRate = 44100.0;
    State state = State::idle;
    int countdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchFade)
};
