/*
 * Sets the on/off ramp and the per-type weights, and recomputes the clip depth and trim.
 */
#include "engine/stages/Transformer.h"

void Transformer::prepare (double sampleRate) noexcept
{
    smoother.reset (sampleRate > 0.0 ? sampleRate : 44100.0, rampSeconds);
    amount = 0.0f;
    // -1 matches no amount above restLevel, so the first active advance always recomputes the
    // trim.
    trimForAmount = trimForDrive = trimForWeight = -1.0f;
}

void Transformer::setTypeWeights (float newShapeMix, float newOutputWeight) noexcept
{
    shapeMix = newShapeMix;
    outputWeight = newOutputWeight;
}

void Transformer::updateOutputStage (float drive) noexcept
{
    clipDepth = (0.15f + 0.45f * drive) * outputWeight;
    // The transformer adds 0.7 dB and takes back 0.3 dB per unit of clip depth.
    trim = ((std::pow (10.0f, -0.3f * clipDepth / 20.0f) - 1.0f) * amount + 1.0f)
           * std::pow (10.0f, 0.7f * amount / 20.0f);
    trimForAmount = amount;
    trimForDrive = drive;
    trimForWeight = outputWeight;
}
