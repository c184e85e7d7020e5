/*
 * Tests the Model wrapper around each engine family: how the instrument model stores pitch bend,
 * that it reports no latency and no meter readings, how the colour model copies an impulse
 * response, and that MIDI calls leave the output of several effect products unchanged. Each test
 * builds a Model from a product number and drives it through its public calls. It then reads the
 * wrapped engine back through family() or compares two models frame by frame through the Engine
 * interface.
 */
#include "engines/colour/ColourEngine.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "engines/instrument/InstrumentEngine.h"
#include "engines/time/TimeEngine.h"
#include "plugin/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

using namespace veksuite;

// In-range bends are stored unchanged, anything past ±48 semitones is clamped to ±48, and NaN or
// infinity are stored as 0 rather than clamped.
TEST (InstrumentModel, PitchBendIsClampedAndNonFiniteStoresZero)
{
    struct Case
    {
        float semitones;
        double stored;
    };
    const Case cases[] = {
        { 1.5f, 1.5 },
        { -2.0f, -2.0 },
        { 100.0f, 48.0 },
        { -100.0f, -48.0 },
        { std::numeric_limits<float>::quiet_NaN(), 0.0 },
        { std::numeric_limits<float>::infinity(), 0.0 },
    };

    Model<InstrumentEngine> model (60);
    for (const auto& c : cases)
    {
        model.setPitchBend (3.0f); // a previous value that every case must replace
        model.setPitchBend (c.semitones);
        // EXPECT_EQ compares exactly, which works because 1.5f, -2.0f and the clamp limits all
        // widen to double without rounding.
        EXPECT_EQ (model.family().pitchBendSemitones(), c.stored) << "bend " << c.semitones;
    }
}

TEST (InstrumentModel, ReportsNoLatencyAndNoMeters)
{
    Model<InstrumentEngine> model (55);
    model.prepare (48000.0, 512);
    EXPECT_EQ (model.latencySamples(), 0);
    EXPECT_EQ (model.gainReduction(), 0.0f);
    // Bands -1 and 4 are tested as well, so indices outside the usual range must also read 0.
    for (int band = -1; band <= 4; ++band)
        EXPECT_EQ (model.bandGain (band), 0.0f);
}

TEST (ColourModel, ImpulseResponseCopyRules)
{
    Model<ColourEngine> model (53);

    // An empty response is replaced by the one-tap response {1}.
    model.setImpulseResponse ({});
    EXPECT_EQ (model.family().impulseResponse(), std::vector<float> { 1.0f });

    // Taps numbered 1 to 5000; only the first 2048 are kept, so the stored back() is tap 2048.
    std::vector<float> longResponse (5000);
    std::iota (longResponse.begin(), longResponse.end(), 1.0f);
    model.setImpulseResponse (longResponse);
    const auto& stored = model.family().impulseResponse();
    ASSERT_EQ (stored.size(), 2048u);
    EXPECT_EQ (stored.front(), 1.0f);
    EXPECT_EQ (stored.back(), 2048.0f);

    // A response under the limit is stored as given.
    const std::vector<float> shortResponse { 0.5f, -0.25f, 0.125f };
    model.setImpulseResponse (shortResponse);
    EXPECT_EQ (model.family().impulseResponse(), shortResponse);
}

// The effect families have no use for MIDI: note and pitch-bend calls must not change what they
// output. Two models of the same product process the same material, one of them bombarded with
// MIDI operations, and must stay bit-identical.
class EffectModelIgnoresMidi : public ::testing::TestWithParam<int>
{
};

TEST_P (EffectModelIgnoresMidi, OutputUnchangedByNoteCalls)
{
    const int productId = GetParam();
    const auto descriptor = buildDescriptor (productId);
    // Rows past descriptor.count stay 0, and both models read this same array every frame.
    std::vector<float> values (maxParameters, 0.0f);
    for (int row = 0; row < descriptor.count; ++row)
        values[(size_t) row] = descriptor.specs[row].defaultValue;

    // Each call builds an independent model, and any family other than Dynamics or Colour gets a
    // TimeEngine model.
    auto makeModel = [productId]() -> std::unique_ptr<Engine> {
        switch (familyOf (productId))
        {
            case EngineFamily::Dynamics: return std::make_unique<Model<DynamicsEngine>> (productId);
            case EngineFamily::Colour: return std::make_unique<Model<ColourEngine>> (productId);
            default: return std::make_unique<Model<TimeEngine>> (productId);
        }
    };
    auto quiet = makeModel();
    auto disturbed = makeModel();
    quiet->prepare (48000.0, 256);
    disturbed->prepare (48000.0, 256);

    // 4800 frames with a MIDI burst every 100 frames. For example, frame 100 plays note 64, frame
    // 300 plays note 60, and frames 0 and 1000 also call allNotesOff.
    for (int frame = 0; frame < 4800; ++frame)
    {
        if (frame % 100 == 0)
        {
            disturbed->noteOn (60 + frame % 12, 0.8f);
            disturbed->setPitchBend (1.0f);
            disturbed->noteOff (60);
            if (frame % 1000 == 0)
                disturbed->allNotesOff();
        }
        const float input = 0.5f * std::sin (0.05f * static_cast<float> (frame));
        // Left and right get opposite signs, so a mixed or swapped channel would also differ.
        float quietLeft = input, quietRight = -input;
        float disturbedLeft = input, disturbedRight = -input;
        quiet->process (quietLeft, quietRight, values.data());
        disturbed->process (disturbedLeft, disturbedRight, values.data());
        // ASSERT stops at the first differing frame instead of reporting every later one.
        ASSERT_EQ (quietLeft, disturbedLeft) << "frame " << frame;
        ASSERT_EQ (quietRight, disturbedRight) << "frame " << frame;
    }
    // Compared as well, so MIDI must not move the gain-reduction meter either.
    EXPECT_EQ (quiet->gainReduction(), disturbed->gainReduction());
}

INSTANTIATE_TEST_SUITE_P (OnePerFamily, EffectModelIgnoresMidi, ::testing::Values (2, 17, 23, 53, 35, 41));
