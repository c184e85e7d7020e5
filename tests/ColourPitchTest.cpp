#include "engines/colour/ColourEngine.h"
#include "engines/colour/PitchDetector.h"
#include "support/ColourSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// Plumbline and Cantor: the detector's lag grid, the scale snapping, and the frequencies that come
// out, measured by zero crossings.
namespace
{
constexpr double pi = 3.14159265358979323846;

double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

// Frequency of a signal from its rising zero crossings (interpolated), over the whole span.
double zeroCrossingFrequency (const std::vector<float>& x, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// A tone of instantaneous frequency f(t) (Hz), amplitude 0.5.
std::vector<float> tone (const std::function<double (double)>& frequency, int frames, double rate)
{
    std::vector<float> x ((std::size_t) frames);
    double phase = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        x[(std::size_t) i] = 0.5f * (float) std::sin (phase);
        phase += 2.0 * pi * frequency (i / rate) / rate;
    }
    return x;
}

struct Output
{
    std::vector<float> left, right;
};

Output run (veksuite::ColourEngine& engine, const std::vector<float>& input, const float* values)
{
    Output out;
    for (float x : input)
    {
        float left = x, right = x;
        engine.process (left, right, values);
        out.left.push_back (left);
        out.right.push_back (right);
    }
    return out;
}

std::vector<float> tail (const std::vector<float>& x, std::size_t from) { return { x.begin() + (long) from, x.end() }; }

// The detector's reading of a tone: the analysis rate over the nearest whole lag.
double gridFrequency (double f, double analysisRate) { return analysisRate / std::round (analysisRate / f); }
double noteOf (double f) { return 69.0 + 12.0 * std::log2 (f / 440.0); }

// What the two-tap shifter makes of a steady tone f at a steady ratio: ratio f, plus the drift of
// the crossfade. Its two taps read half a window (W / 2) apart, so their phases differ by
// g = f W / 2 cycles; each half period of the phasor the output moves from one tap to the other
// along the shorter arc, d = g wrapped to [-0.5, 0.5] (sign by the direction of the phasor), which
// adds 2 d cycles per period, |1 - ratio| rate / W periods per second.
struct Shifted
{
    double frequency;
    double drift; // |d|: the most a partial period can add, in cycles
};
Shifted shifterFrequency (double f, double ratio, double rate)
{
    const double window = 0.04 * rate;
    double d = (ratio < 1.0 ? 1.0 : -1.0) * f * window / 2.0 / rate;
    d -= std::round (d);
    return { ratio * f + 2.0 * d * std::abs (1.0 - ratio) * rate / window, std::abs (d) };
}
} // namespace

TEST (PitchSnapping, EdgeCasesOfTheScales)
{
    struct Case
    {
        float note, key, scale, expected;
    };
    const Case cases[] = {
        { 61.4f, 0.0f, 1.0f, 62.0f },  // C major: between C sharp and D, D
        { 66.5f, 9.0f, 2.0f, 67.0f },  // A minor: G, never F sharp
        { 61.5f, 0.0f, 0.0f, 62.0f },  // chromatic: halves away from zero
        { 60.49f, 0.0f, 0.0f, 60.0f },
        { 65.0f, 2.0f, 1.0f, 64.0f },  // D major: F lies between E and F sharp, the lower wins
        { 64.0f, 0.0f, 2.0f, 63.0f },  // C minor: E between E flat and F, the lower wins
        { 70.2f, 0.0f, 1.4f, 71.0f },  // scale 1.4 rounds to major: B
        { 70.2f, 0.0f, 1.6f, 70.0f },  // 1.6 rounds to minor: B flat
        { 61.0f, 0.5f, 1.0f, 61.0f },  // key 0.5 rounds to C sharp: its tonic
        { 47.0f, 11.0f, 1.0f, 47.0f }, // B major: B
        { 48.0f, 11.0f, 1.0f, 47.0f }, // B major: C between B and C sharp, the lower wins
    };
    for (const auto& c : cases)
        EXPECT_EQ (veksuite::snapToScale (c.note, c.key, c.scale), c.expected) << c.note << " key " << c.key << " scale " << c.scale;
}

TEST (PitchDetector, ReadsSteadyTonesOnTheLagGrid)
{
    struct Case
    {
        double rate, frequency;
    };
    const Case cases[] = { { 48000.0, 440.0 }, { 48000.0, 220.0 }, { 48000.0, 110.0 }, { 48000.0, 150.0 }, { 48000.0, 700.0 },
                           { 48000.0, 70.0 },  { 44100.0, 440.0 }, { 96000.0, 330.0 }, { 192000.0, 261.63 } };
    for (const auto& c : cases)
    {
        veksuite::PitchDetector detector;
        detector.prepare (c.rate);
        const int decimation = std::max (1, (int) (c.rate / 8000.0));
        EXPECT_EQ (detector.decimationFactor(), decimation);
        const auto x = tone ([&] (double) { return c.frequency; }, (int) (0.5 * c.rate), c.rate);
        for (float v : x)
            detector.push (v, v);
        EXPECT_FLOAT_EQ (detector.frequency(), (float) gridFrequency (c.frequency, c.rate / decimation)) << c.rate << " " << c.frequency;
    }
    // 440 Hz at 48 kHz reads 444.4 Hz (8000 / 18).
    EXPECT_NEAR (gridFrequency (440.0, 8000.0), 444.44, 0.01);

    // Silence and a tone too quiet to count give no pitch.
    for (auto [amplitude, frequency] : { std::pair { 0.0f, 440.0 }, std::pair { 4e-4f, 440.0 } })
    {
        veksuite::PitchDetector detector;
        detector.prepare (48000.0);
        const auto x = tone ([&] (double) { return frequency; }, 24000, 48000.0);
        for (float v : x)
            detector.push (amplitude * 2.0f * v, amplitude * 2.0f * v);
        EXPECT_EQ (detector.frequency(), 0.0f) << amplitude << " " << frequency;
    }
}

TEST (Plumbline, LatencyAndTheUncorrectedPath)
{
    for (auto [rate, latency] : { std::pair { 48000.0, 1440 }, std::pair { 44100.0, 1323 }, std::pair { 96000.0, 2880 } })
        for (veksuite::ProductId id : { 50, 51 })
        {
            veksuite::ColourEngine engine (id);
            engine.prepare (rate, 512);
            EXPECT_EQ (engine.latencySamples(), latency) << id;
        }

    // Amount 0 keeps the ratio at 1: the output is the input delayed by the latency, exactly; so
    // is silence, and a tone with the detector active.
    veksuite::ColourEngine engine (50);
    engine.prepare (48000.0, 512);
    ColourSettings settings (50);
    settings.set (3, 0.0f);
    auto input = tone ([] (double) { return 300.0; }, 24000, 48000.0);
    input[100] = 1.0f;
    const auto out = run (engine, input, settings.values);
    for (std::size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i], i >= 1440 ? input[i - 1440] : 0.0f) << i;
}

// Sung-like tones in C major. The output frequency is the input's times the correcting ratio,
// 2^((snap(n) - n) / 12) with n the detected (lag-grid) note, as the shifter renders it; the
// remaining error to the scale note is the lag grid's. Measured over 3 s after 1 s of settling.
TEST (Plumbline, CorrectsTonesToTheScaleNoteOfTheLagGrid)
{
    struct Case
    {
        const char* name;
        std::function<double (double)> frequency;
        double heldFrequency; // the input's frequency in the measured span
        double scaleNote;     // Hz
    };
    const Case cases[] = {
        { "A4", [] (double) { return 440.0; }, 440.0, 440.0 },
        { "sharp A4", [] (double) { return 452.0; }, 452.0, 440.0 },
        { "G sharp 4", [] (double) { return 415.3; }, 415.3, 440.0 },
        { "E4", [] (double) { return 329.63; }, 329.63, 329.63 },
        { "flat C4", [] (double) { return 256.0; }, 256.0, 261.63 },
        { "C sharp 2", [] (double) { return 69.3; }, 69.3, 73.42 },
        { "glide G4 to B4", [] (double t) { return t < 0.3 ? 392.0 : t < 0.6 ? 392.0 + (493.88 - 392.0) * (t - 0.3) / 0.3 : 493.88; }, 493.88, 493.88 },
    };
    const double span = 3.0;
    for (const auto& c : cases)
    {
        veksuite::ColourEngine engine (50);
        engine.prepare (48000.0, 512);
        ColourSettings settings (50);
        const auto out = run (engine, tone (c.frequency, (int) ((1.0 + span) * 48000.0), 48000.0), settings.values);
        const double measured = zeroCrossingFrequency (tail (out.left, 48000), 48000.0);
        const double detected = gridFrequency (c.heldFrequency, 8000.0);
        const double target = veksuite::snapToScale ((float) noteOf (detected), 0.0f, 1.0f);
        const auto expected = shifterFrequency (c.heldFrequency, std::pow (2.0, (target - noteOf (detected)) / 12.0), 48000.0);
        const double tolerance = cents (expected.frequency + expected.drift / span, expected.frequency) + 0.3;
        EXPECT_NEAR (cents (measured, expected.frequency), 0.0, tolerance) << c.name << ": measured " << measured << " Hz, designed " << expected.frequency << " Hz";
        std::cout << "[ figures  ] " << c.name << ": in " << c.heldFrequency << " Hz, detected " << detected << " Hz, out " << measured
                  << " Hz (designed " << expected.frequency << "), " << cents (measured, c.scaleNote) << " cents from the scale note" << std::endl;
    }
}

// A vibrato of +-40 cents at 5.5 Hz around A4: the detection moves between lags 18 and 19, both
// read as notes that snap to A; the output's mean frequency stays within the two lag-grid errors.
TEST (Plumbline, VibratoStaysOnTheNote)
{
    veksuite::ColourEngine engine (50);
    engine.prepare (48000.0, 512);
    ColourSettings settings (50);
    const auto vibrato = [] (double t) { return 440.0 * std::pow (2.0, 40.0 / 1200.0 * std::sin (2.0 * pi * 5.5 * t)); };
    const auto out = run (engine, tone (vibrato, 96000 + 48000, 48000.0), settings.values);
    const double measured = zeroCrossingFrequency (tail (out.left, 48000), 48000.0);
    const double low = cents (440.0, 8000.0 / 18.0), high = cents (440.0, 8000.0 / 19.0); // -16.9 and +76.9 cents
    EXPECT_GT (cents (measured, 440.0), low - 10.0);
    EXPECT_LT (cents (measured, 440.0), high);
    std::cout << "[ figures  ] vibrato: out " << measured << " Hz, " << cents (measured, 440.0) << " cents from A4" << std::endl;
}

TEST (Cantor, TwoVoicesAtScaleIntervalsAndTheirSpread)
{
    // A4 in C major reads as note 69.17; a third above (73.17) snaps to D5 (74), a fifth above
    // (76.17) to E5 (76): the voices sit at 440 * 2^((74 - 69.17) / 12) and 440 * 2^((76 - 69.17) / 12),
    // as the shifter renders them.
    const double n = noteOf (8000.0 / 18.0);
    const double voice0 = shifterFrequency (440.0, std::pow (2.0, (74.0 - n) / 12.0), 48000.0).frequency;
    const double voice1 = shifterFrequency (440.0, std::pow (2.0, (76.0 - n) / 12.0), 48000.0).frequency;
    const auto input = tone ([] (double) { return 440.0; }, 96000, 48000.0);

    veksuite::ColourEngine apart (51);
    apart.prepare (48000.0, 512);
    ColourSettings spread (51);
    spread.set (4, 1.0f).mix (1.0f);
    const auto out = run (apart, input, spread.values);
    const double left = zeroCrossingFrequency (tail (out.left, 48000), 48000.0), right = zeroCrossingFrequency (tail (out.right, 48000), 48000.0);
    EXPECT_NEAR (cents (left, voice0), 0.0, 1.0) << left;
    EXPECT_NEAR (cents (right, voice1), 0.0, 1.0) << right;
    std::cout << "[ figures  ] Cantor voices: " << left << " Hz (designed " << voice0 << "), " << right << " Hz (designed " << voice1 << ")" << std::endl;

    // Spread 0: both voices in both channels; 0.7: the other voice at 0.3 (checked on the sum).
    veksuite::ColourEngine together (51), leaning (51);
    together.prepare (48000.0, 512);
    leaning.prepare (48000.0, 512);
    ColourSettings centre (51), partial (51);
    centre.set (4, 0.0f).mix (1.0f);
    partial.set (4, 0.7f).mix (1.0f);
    const auto both = run (together, input, centre.values), lean = run (leaning, input, partial.values);
    for (std::size_t i = 0; i < input.size(); i += 7)
    {
        ASSERT_EQ (both.left[i], both.right[i]) << i;
        // left + right = 0.6 (v0 + v1)(1 + 0.3) for Spread 0.7, against 0.6 (v0 + v1) 2 at Spread 0.
        ASSERT_NEAR (lean.left[i] + lean.right[i], (both.left[i] + both.right[i]) * 1.3f / 2.0f, 1e-5f) << i;
    }

    // Default Mix 0.5: half the voices plus half the latency-aligned dry.
    veksuite::ColourEngine mixed (51), voices (51);
    mixed.prepare (48000.0, 512);
    voices.prepare (48000.0, 512);
    ColourSettings defaults (51), wetOnly (51);
    wetOnly.mix (1.0f);
    const auto m = run (mixed, input, defaults.values), w = run (voices, input, wetOnly.values);
    for (std::size_t i = 1440; i < input.size(); i += 11)
        ASSERT_NEAR (m.left[i], 0.5f * w.left[i] + 0.5f * input[i - 1440], 1e-6f) << i;
}
