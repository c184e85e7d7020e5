#include "DynamicsEngine.h"
#include "Envelope.h"
#include "PeakTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace veksuite
{

namespace
{
// Bit i is set where row i of the raw values differs bit for bit from the previous frame's. With
// SSE2, four rows are compared at once; when the count is not a multiple of four, the last group
// of four overlaps the one before it.
std::uint32_t rowsThatDiffer (const float* raw, const float* previous, int count)
{
    std::uint32_t moved = 0;
#if defined(__SSE2__) || defined(_M_X64)
    if (count >= 4)
    {
        for (int row = 0;; row += 4)
        {
            row = std::min (row, count - 4);
            const __m128i equal = _mm_cmpeq_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (raw + row)),
                                                   _mm_loadu_si128 (reinterpret_cast<const __m128i*> (previous + row)));
            moved |= static_cast<std::uint32_t> (~_mm_movemask_ps (_mm_castsi128_ps (equal)) & 0xf) << row;
            if (row + 4 >= count)
                return moved;
        }
    }
#endif
    for (int row = 0; row < count; ++row)
        if (std::memcmp (raw + row, previous + row, sizeof (float)) != 0)
            moved |= 1u << row;
    return moved;
}
} // namespace

DynamicsEngine::DynamicsEngine (ProductId productId)
    : product (productId), descriptor (buildDynamicsDescriptor (productId))
{
    gain.fill (1.0f);
    for (int row = 0; row < descriptor.count; ++row)
        defaultValues[(std::size_t) row] = previousRawValues[(std::size_t) row] = parameterSlots[(std::size_t) row] = descriptor.specs[row].defaultValue;
    deriveRateConstants();
}

void DynamicsEngine::prepare (double newSampleRate, int)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 44100.0;

    for (auto& section : sections)
        section.reset();
    envelope.fill (0.0f);
    crossover.fill (0.0f);
    ladder.fill (0.0);
    previousInput.fill (0.0f);
    smoother.fill (0.0);
    lfoPhase = 0.0;
    holdCounter = 0;
    gateOpen = false;
    framesWritten = 0;
    condorWriteSlot = 0;
    reduction = 0.0f;
    feedbackPeak = 0.0f;
    bandMeter.fill (0.0f);
    gain.fill (1.0f);
    tidewaterDetectorScale = tidewaterDetectorQ = -1.0f;
    parametersMoved = true;
    movedRows = ~0u;
    bells.fill (BellStage());
    stagePairs.fill (SectionPair());

    if (product == 9)
    {
        lookaheadSamples = static_cast<int> (std::ceil (sampleRate * 0.01));
        lookaheadFrames.assign ((std::size_t) lookaheadSamples + 1, { 0.0f, 0.0f });
        treeLeaves = 1;
        while (treeLeaves < lookaheadFrames.size())
            treeLeaves *= 2;
        peakLevels = peakLevelsFor (lookaheadFrames.size());
        peakTree.assign (peakLevels * treeLeaves, 0.0f);
    }
    else
    {
        lookaheadSamples = 0;
        lookaheadFrames.clear();
        peakTree.clear();
        treeLeaves = 1;
    }

    deriveRateConstants();
}

void DynamicsEngine::deriveRateConstants()
{
    tidewaterAttack = followerCoefficient (5.0, sampleRate);
    tidewaterRelease = followerCoefficient (100.0, sampleRate);
}

void DynamicsEngine::process (float& left, float& right, const float* values)
{
    // Only rows whose raw value differs (bit for bit) from the previous frame's are sanitised
    // again; slots at and above the row count are never written, so they keep reading 0.
    const float* raw = values != nullptr ? values : defaultValues.data();
    if (const auto moved = rowsThatDiffer (raw, previousRawValues.data(), descriptor.count); moved != 0)
    {
        for (int row = 0; row < descriptor.count && (moved >> row) != 0; ++row)
            if (((moved >> row) & 1u) != 0)
            {
                const auto& rowSpec = descriptor.specs[row];
                previousRawValues[(std::size_t) row] = raw[row];
                parameterSlots[(std::size_t) row] = std::isfinite (raw[row]) ? std::clamp (raw[row], rowSpec.minimum, rowSpec.maximum) : rowSpec.defaultValue;
            }
        movedRows = moved;
        parametersMoved = true;
    }
    const float* p = parameterSlots.data();

    const float inLeft = std::isfinite (left) ? left : 0.0f;
    const float inRight = std::isfinite (right) ? right : 0.0f;

    Frame frame { inLeft, inRight };
    switch (product)
    {
        case 2: frame = processKestrel (inLeft, inRight, p); break;
        case 3: frame = processHarrier (inLeft, inRight, p); break;
        case 4: frame = processOsprey (inLeft, inRight, p); break;
        case 5: frame = processShrike (inLeft, inRight, p); break;
        case 6: frame = processStarling (inLeft, inRight, p); break;
        case 7: frame = processHeron (inLeft, inRight, p); break;
        case 8: frame = processPlover (inLeft, inRight, p); break;
        case 9:
            processCondor (inLeft, inRight, p, left, right);
            parametersMoved = false;
            movedRows = 0;
            return;
        case 10: frame = processMerlin (inLeft, inRight, p); break;
        case 17: frame = processTidewater (inLeft, inRight, p); break;
        case 11: frame = processGarnet (inLeft, inRight, p); break;
        case 12: frame = processOpal (inLeft, inRight, p); break;
        case 13: frame = processZephyr (inLeft, inRight, p); break;
        case 14: frame = processBasalt (inLeft, inRight, p); break;
        case 15: frame = processLancet (inLeft, inRight, p); break;
        case 16: frame = processMosaic (inLeft, inRight, p); break;
        case 18: frame = processJanus (inLeft, inRight, p); break;
        case 19: frame = processSpire (inLeft, inRight, p); break;
        case 20: frame = processVesper (inLeft, inRight, p); break;
        default: break; // ProductIds 0, 1 and the products still to come pass the input through
    }

    left = inLeft + (frame.left - inLeft) * frame.mix;
    right = inRight + (frame.right - inRight) * frame.mix;
    reduction = frame.reduction > 0.0f ? frame.reduction : 0.0f;
    parametersMoved = false;
    movedRows = 0;
}

float DynamicsEngine::bandGain (int band) const
{
    return bandMeter[(std::size_t) std::clamp (band, 0, 3)];
}

void DynamicsEngine::designStage (int stage, int kind, double frequency, double q, double gainDb)
{
    auto& leftSection = sections[(std::size_t) (2 * stage)];
    auto& rightSection = sections[(std::size_t) (2 * stage + 1)];
    if (designSection (leftSection, kind, frequency, q, gainDb, sampleRate))
        copyDesign (leftSection, rightSection);
}

void DynamicsEngine::processStage (int stage, int kind, double frequency, double q, double gainDb, float& left, float& right)
{
    designStage (stage, kind, frequency, q, gainDb);
    double x0 = left, x1 = right;
    processStereo (sections[(std::size_t) (2 * stage)], sections[(std::size_t) (2 * stage + 1)], x0, x1);
    left = static_cast<float> (x0);
    right = static_cast<float> (x1);
}

} // namespace veksuite
