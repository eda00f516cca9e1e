#pragma once

#include "engine/ParameterTable.h"
#include "state/SharedText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

inline constexpr int numTrackedParams = static_cast<int> (ParamIds::tracked.size());
inline constexpr juce::uint32 dirtySuppressionMs = 200; // long enough to cover one base capture

/** The base snapshot text: "id=value;" per tracked parameter, values with 9 decimals. */
juce::String makeBaseString (const std::array<float, numTrackedParams>& values,
                             const std::array<juce::String, numTrackedParams>& ids);

/** The value rounded to a multiple of the step, halves away from zero; unchanged for unusable input. */
double roundToStep (double value, double step) noexcept;

/** A normalised value rounded to the resolution its control shows. */
float quantiseForCompare (const juce::AudioProcessorValueTreeState& state, const juce::String& id, float normalised);

/** The text two values are compared by, in parameter units; not the text the user sees. */
juce::String textForCompare (const juce::AudioProcessorValueTreeState& state, const juce::String& id, double value);

/** True when two normalised values would look the same to the user. */
bool valuesMatchForCompare (const juce::AudioProcessorValueTreeState& state, const juce::String& id, float a, float b);

/** Base snapshots and change flags of the two slots. parameterChanged and updateSlotDirty run on any thread, the
    audio thread included, and neither lock nor allocate; the rest runs on the message or the host's state thread. */
class ChangeTracker
{
public:
    explicit ChangeTracker (juce::AudioProcessorValueTreeState& state);

    /** Looks the tracked parameters up once; the owner then registers itself as their listener. */
    void bindTrackedParameters();
    const std::array<juce::String, numTrackedParams>& getTrackedParameterIds() const noexcept
    {
        return trackedParameterIds;
    }

    /** Both return whether the slot's flag changed, so that the owner can pass the news on once the flag is stored. */
    bool parameterChanged (const juce::String& parameterID, int liveSlot) noexcept;
    bool updateSlotDirty (int slot) noexcept;

    void ensureSlotBase (int slot);
    void captureSlotBase (int slot);
    void parseBaseString (int slot, const juce::String& text);
    void setSlotBaseString (int slot, const juce::String& text);
    juce::String getSlotBaseString (int slot) const;
    float getSlotBaseValue (int slot, int index) const noexcept;
    void getSlotBaseValues (int slot, std::vector<float>& out) const;
    bool hasSlotBase (int slot) const noexcept;

    bool isSlotDirty (int slot) const noexcept;
    void setSlotDirty (int slot, bool dirty) noexcept;

    void suppressDirtyChecks() noexcept;
    bool isDirtySuppressed() const noexcept;
    void clearDirtySuppression() noexcept;

    /** How a value is rounded and written for comparison: its parameter's text rule and the step its control
        shows; chosen once per parameter id. */
    struct CompareRule
    {
        TextRule text = TextRule::twoDecimals;
        double step = 0.0;
    };

private:
    juce::AudioProcessorValueTreeState& state;
    std::array<juce::String, numTrackedParams> trackedParameterIds;
    std::array<juce::RangedAudioParameter*, numTrackedParams> trackedParams {};
    std::array<CompareRule, numTrackedParams> compareRules {};
    std::array<std::array<std::atomic<float>, numTrackedParams>, 2> slotBaseValues {};
    std::array<std::atomic<bool>, 2> slotHasBase {};
    std::array<std::atomic<bool>, 2> slotDirty {};
    std::array<SharedText, 2> slotBaseString;
    std::atomic<juce::uint32> suppressDirtyUntilMs { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeTracker)
};
