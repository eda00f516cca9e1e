#pragma once

/** The four per-type weights of the colour stages (transformer and drive), read once per block on the audio thread. */
struct TypeCharacterWeights
{
    float transformerShapeMix = 1.0f; // how much of the transformer's waveshaper is mixed in
    float driveAmount = 1.0f;         // scales the saturator's mix
    float transformerOutput = 1.0f;   // scales the transformer's output soft clip and its trim
    float driveFilterBlend = 1.0f;    // scales the 60 Hz emphasis after the saturator
};

/** The weights for a compressor type 0..3; a type outside that range is clamped. */
TypeCharacterWeights typeCharacterWeights (int type) noexcept;
