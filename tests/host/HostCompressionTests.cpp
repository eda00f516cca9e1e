// What a host hears of the built LUMO.vst3: a sine above the threshold comes out quieter by what the curve says,
// one below it comes out untouched.

#include "HostedLumo.h"

#include "tests/support/Signals.h"

namespace lumo::host
{
namespace
{

class HostedCompression : public HostedLumo
{
protected:
    /** RMS detection, the flat third type, no colour and no limiter: the level change is the curve's alone. */
    void useThreshold (const char* thresholdText)
    {
        const std::pair<const char*, juce::String> texts[] = {
            { "threshold", thresholdText }, { "mode", "1B" }, { "safeMode", "Off" }
        };
        for (const auto& [id, text] : texts)
        {
            juce::String error;
            ASSERT_TRUE (setParameterFromText (*plugin, id, text, error)) << error;
        }
        for (const auto* id : { "detectorPeak", "trafoOn" })
            parameter (id).setValueNotifyingHost (0.0f);
    }

    /** Output minus input RMS level of a 1 kHz sine over its second half, in dB. */
    float levelChangeDb (float amplitude)
    {
        plugin->prepareToPlay (48000.0, 512);
        const auto in = lumo::test::sine (1000.0, 48000.0, 48000, amplitude);
        auto out = in;
        render (*plugin, out, 512);
        plugin->releaseResources();
        EXPECT_TRUE (lumo::test::isFiniteAndNormal (out));
        return lumo::test::rmsDb (out, 0, 24000) - lumo::test::rmsDb (in, 0, 24000);
    }
};

TEST_F (HostedCompression, SineAboveTheThresholdComesOutQuieterByTheCurve)
{
    useThreshold ("-30");
    // -9 dBFS RMS is 21 dB over: at ratio 4.9 that takes 16.7 dB, which the curve softens by 15 % to 14.2 dB
    EXPECT_NEAR (levelChangeDb (0.5f), -14.2f, 0.4f);
}

TEST_F (HostedCompression, SineBelowTheThresholdComesOutUnchanged)
{
    useThreshold ("-18");
    EXPECT_NEAR (levelChangeDb (0.02f), 0.0f, 0.01f); // -37 dBFS RMS
}

} // namespace
} // namespace lumo::host
