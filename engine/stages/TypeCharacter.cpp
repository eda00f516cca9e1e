#include "engine/stages/TypeCharacter.h"

#include <algorithm>
#include <array>

TypeCharacterWeights typeCharacterWeights (int type) noexcept
{
    // The two modern types lean into the colour, the two vintage ones hold back.
    static constexpr std::array<TypeCharacterWeights, 4> weights { {
        { 1.07f, 1.07f, 1.06f, 1.0f },
        { 1.08f, 1.06f, 1.05f, 1.0f },
        { 0.75f, 0.80f, 0.70f, 0.95f },
        { 0.60f, 0.70f, 0.60f, 0.75f },
    } };
    return weights[(size_t) std::clamp (type, 0, 3)];
}
