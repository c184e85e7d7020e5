#include "DynamicsEngine.h"
#include "Envelope.h"
#include "PeakTree.h"

#include "MovedRows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace veksuite
{

namespace
{
#if defined(__SSE2__) || defined(_M_X64)
// The frame's input pair in the two low lanes (the others 0), a non-finite sample replaced by 0.
inline __m128 finitePair (const float& left, const float& right)
{
    const __m128 pair = _mm_unpacklo_ps (_mm_load_ss (&left), _mm_load_ss (&right));
    const __m128 magnitude = _mm_and_ps (pair, _mm_castsi128_ps (_mm_setr_epi32 (0x7fffffff, 0x7fffffff, 0, 0)));
    return _mm_and_ps (pair, _mm_cmple_ps (magnitude, _mm_setr_ps (FLT_MAX, FLT_MAX, 0.0f, 0.0f)));
}
#else
inline float finiteOrZero (float sample)
{
    return std::isfinite (sample) ? sample : 0.0f;
}
#endif
} // namespace

DynamicsEngine::DynamicsEngine (ProductId productId)
    : product (productId), descriptor (buildDynamicsDescriptor (productId)), productFrame (frameFunctionOf (productId))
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

DynamicsEngine::FrameFunction DynamicsEngine::frameFunctionOf (ProductId productId)
{
    switch (productId)
    {
        case 2: return &DynamicsEngine::processKestrel;
        case 3: return &DynamicsEngine::processHarrier;
        case 4: return &DynamicsEngine::processOsprey;
        case 5: return &DynamicsEngine::processShrike;
        case 6: return &DynamicsEngine::processStarling;
        case 7: return &DynamicsEngine::processHeron;
        case 8: return &DynamicsEngine::processPlover;
        case 9: return nullptr; // Condor
        case 10: return &DynamicsEngine::processMerlin;
        case 11: return &DynamicsEngine::processGarnet;
        case 12: return &DynamicsEngine::processOpal;
        case 13: return &DynamicsEngine::processZephyr;
        case 14: return &DynamicsEngine::processBasalt;
        case 15: return &DynamicsEngine::processLancet;
        case 16: return &DynamicsEngine::processMosaic;
        case 17: return &DynamicsEngine::processTidewater;
        case 18: return &DynamicsEngine::processJanus;
        case 19: return &DynamicsEngine::processSpire;
        case 20: return &DynamicsEngine::processVesper;
        default: return &DynamicsEngine::passThrough; // ProductIds 0, 1 and the products still to come
    }
}

DynamicsEngine::Frame DynamicsEngine::passThrough (float inLeft, float inRight, const float*)
{
    return { inLeft, inRight };
}

void DynamicsEngine::takeMovedRows (const float* raw, std::uint32_t moved)
{
    // Row by row rather than from bit to bit: the rows' addresses then come from the loop count,
    // not from the mask, and later loads need not wait for the mask to know where these stores go.
    for (int row = 0; row < descriptor.count && (moved >> row) != 0; ++row)
        if (((moved >> row) & 1u) != 0)
        {
            const auto& rowSpec = descriptor.specs[row];
            previousRawValues[(std::size_t) row] = raw[row];
            parameterSlots[(std::size_t) row] = std::isfinite (raw[row]) ? std::clamp (raw[row], rowSpec.minimum, rowSpec.maximum) : rowSpec.defaultValue;
        }
    movedRows |= moved; // after prepare every row counts as moved, not only these
    parametersMoved = true;
}

void DynamicsEngine::process (float& left, float& right, const float* values)
{
    // Only rows whose raw value differs (bit for bit) from the previous frame's are sanitised
    // again; slots at and above the row count are never written, so they keep reading 0.
    const float* raw = values != nullptr ? values : defaultValues.data();
    if (const auto moved = rowsThatDiffer (raw, previousRawValues.data(), descriptor.count); moved != 0)
        takeMovedRows (raw, moved);
    const float* p = parameterSlots.data();

#if defined(__SSE2__) || defined(_M_X64)
    // Both channels in one pair of lanes: the input check, and the output step on the returned
    // frame (wet pair in its first half, mix and reduction in its second) without unpacking it.
    const __m128 dry = finitePair (left, right);
    const float inLeft = _mm_cvtss_f32 (dry), inRight = _mm_cvtss_f32 (_mm_shuffle_ps (dry, dry, 0x55));
#else
    const float inLeft = finiteOrZero (left), inRight = finiteOrZero (right);
#endif

    if (productFrame == nullptr)
        processCondor (inLeft, inRight, p, left, right);
    else
    {
        const Frame frame = (this->*productFrame) (inLeft, inRight, p);
#if defined(__SSE2__) || defined(_M_X64)
        static_assert (sizeof (Frame) == 2 * sizeof (double), "Frame is two pairs of floats");
        double halves[2];
        std::memcpy (halves, &frame, sizeof frame);
        const __m128 wet = _mm_castpd_ps (_mm_set_sd (halves[0]));
        const __m128 mixAndReduction = _mm_castpd_ps (_mm_set_sd (halves[1]));
        const __m128 mix = _mm_shuffle_ps (mixAndReduction, mixAndReduction, 0x00);
        const __m128 out = _mm_add_ps (dry, _mm_mul_ps (_mm_sub_ps (wet, dry), mix));
        _mm_store_ss (&left, out);
        _mm_store_ss (&right, _mm_shuffle_ps (out, out, 0x55));
        // maxss gives its second operand, 0, for a NaN or negative reduction.
        _mm_store_ss (&reduction, _mm_max_ss (_mm_shuffle_ps (mixAndReduction, mixAndReduction, 0x55), _mm_setzero_ps()));
#else
        left = inLeft + (frame.left - inLeft) * frame.mix;
        right = inRight + (frame.right - inRight) * frame.mix;
        reduction = frame.reduction > 0.0f ? frame.reduction : 0.0f;
#endif
    }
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
