#include "engine/stages/Drive.h"
#include "engine/stages/TypeCharacter.h"

#include "tests/engine/stages/StageProbe.h"

#include <gtest/gtest.h>

using namespace lumo::test;

namespace
{
constexpr double rate = 48000.0;

struct DriveRig
{
    explicit DriveRig (float driveValue, int type = 0)
    {
        drive.prepare (rate);
        const auto w = typeCharacterWeights (type);
        drive.setTypeWeights (w.driveAmount, w.driveFilterBlend);
        drive.snap (driveValue);
    }

    SampleFunction stage()
    {
        return [this] (float x) {
            drive.advance();
            return drive.isActive() ? drive.processSample (0, x, 1.0f) : x;
        };
    }

    Drive drive;
};

struct SaturateCase
{
    float input, pre, expected;
};
} // namespace

TEST (Drive, SaturatorPassesSmallSignalsAndFlattensLargeOnes)
{
    const SaturateCase cases[] = {
        { 1.0f, 7.825f, 0.108f },   // full drive, type 0, before makeup
        { 0.001f, 7.825f, 0.001f }, // small signals pass at unity slope
        { -1.0f, 7.825f, -0.108f }, // odd symmetry
        { 0.0f, 7.825f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "input " << c.input << ", pre " << c.pre);
        EXPECT_NEAR (Drive::saturate (c.input, c.pre), c.expected, 5.0e-4f);
    }
}

TEST (Drive, FullDriveTurnsAFullScaleSampleIntoTheMadeUpSaturatorOutput)
{
    // With the 60 Hz filter still at rest the first sample shows the saturator and the makeup alone.
    Drive drive;
    drive.prepare (rate);
    drive.setTypeWeights (1.07f, 0.0f); // type 0 amount, no low-end blend
    drive.snap (1.0f);
    drive.advance();
    EXPECT_NEAR (drive.processSample (0, 1.0f, 1.0f), 0.128f, 5.0e-4f);
}

TEST (Drive, FullDriveAddsOddHarmonicsToALoudSineButNoEvenOnes)
{
    DriveRig full (1.0f);
    const auto third = harmonicDb (full.stage(), 1000.0, rate, 0.5f, 3);
    const auto second = harmonicDb (full.stage(), 1000.0, rate, 0.5f, 2);
    EXPECT_GT (third, -30.0); // clearly audible distortion
    EXPECT_LT (second, -90.0); // the saturator is symmetric

    DriveRig light (0.2f);
    EXPECT_LT (harmonicDb (light.stage(), 1000.0, rate, 0.5f, 3), third - 10.0);
}

TEST (Drive, QuietSignalsGetTheMakeupAndTheLowEndEmphasis)
{
    DriveRig full (1.0f);
    // small signals pass the saturator at unity slope: what is left is +1.5 dB makeup and the +3 dB at 60 Hz
    EXPECT_NEAR (gainAtDb (full.stage(), 1000.0, rate, 0.001f), 1.5, 0.1);
    EXPECT_NEAR (gainAtDb (full.stage(), 60.0, rate, 0.001f), 4.5, 0.1);
}

TEST (Drive, RestingDriveLeavesTheSignalUntouched)
{
    DriveRig off (0.0f);
    off.drive.advance();
    EXPECT_FALSE (off.drive.isActive());
    EXPECT_NEAR (gainAtDb (off.stage(), 1000.0, rate, 0.5f), 0.0, 1.0e-6);
}
