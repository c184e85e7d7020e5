/*
 * Checks the Soloist voice that InstrumentRig plays, frame by frame, against SoloistModel, a
 * double-precision restatement of its per-sample formulas kept inside the test. Each test sends
 * the same note, bend and knob events to the rig's engine and to the model, in the same order. It
 * then renders through the rig and compares the left channel with model.frame() within 1e-6. The
 * model keeps its own glide pitch, envelope stage, oscillator phases and filter states, so it must
 * be advanced exactly once per rendered frame to stay in step.
 */
#include "support/InstrumentRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// Soloist's output frame by frame against a direct model of its formulas: the glide, the ADSR
// envelope, the two band-limited oscillators, the tanh drive and the zero-delay-feedback low-pass,
// through legato, bend, knob moves, the release and the silence after it.
namespace
{
constexpr double rate = 48000.0;

// Polynomial step correction. Within dt after a wrap it rises from -1 at t=0 to 0 at t=dt. Within
// dt before the wrap it rises from 0 to 1 at t=1. Elsewhere it is zero, so a saw or pulse pays for
// it only near an edge.
double blep (double t, double dt)
{
    if (t < dt)
        return 2.0 * (t / dt) - (t / dt) * (t / dt) - 1.0;
    if (t > 1.0 - dt)
        return ((t - 1.0) / dt) * ((t - 1.0) / dt) + 2.0 * ((t - 1.0) / dt) + 1.0;
    return 0.0;
}

// The naive square is +1 below width and -1 above. A blep is added at the rising edge at phase 0
// and subtracted at the falling edge at phase width. falling wraps t - width into [0,1) so the
// same correction applies there, e.g. t=0.2 with width 0.45 gives falling 0.75.
double pulse (double t, double dt, double width)
{
    double falling = t - width;
    falling -= std::floor (falling);
    return (t < width ? 1.0 : -1.0) + blep (t, dt) - blep (falling, dt);
}

class SoloistModel
{
public:
    // Units follow from frame(): output is in dB, attack/decay/release/glide are in seconds,
    // cutoff is in Hz and filterenv is in octaves at full envelope. operator[] inserts a missing
    // key as 0, so key names must match exactly.
    std::map<std::string, double> knobs { { "output", -9 },   { "attack", 0.008 }, { "decay", 0.35 },    { "sustain", 0.7 }, { "release", 0.3 },
                                          { "shape", 0.7 },   { "pulse", 0.45 },   { "sub", 0.3 },       { "cutoff", 1800 }, { "resonance", 0.3 },
                                          { "filterenv", 2.5 }, { "glide", 0.08 }, { "drive", 1.0 } };
    // note -1 means silent. stage 1 is attack, 2 is decay, 3 is sustain, and any other value falls
    // to the release branch.
    int note = -1, stage = 0;
    // pitch is in semitones and glides toward note. bend is in semitones added on top.
    double pitch = 60.0, bend = 0.0, velocity = 0.0;

    // Hard restart: pitch jumps with no glide, and envelope, phases and filter states go to zero.
    // Legato changes bypass this by assigning note and velocity directly, so glide and envelope
    // carry on.
    void start (int newNote, double newVelocity)
    {
        note = newNote;
        pitch = newNote;
        velocity = newVelocity;
        stage = 1;
        env = 0.0f;
        phases[0] = phases[1] = 0.0;
        s1 = s2 = 0.0f;
    }

    float frame()
    {
        // A silent model advances nothing, so phases and filter states stay as they were.
        if (note < 0)
            return 0.0f;
        const double glide = knobs["glide"];
        // One-pole glide toward note. Glide 0.08 s gives a time constant of 3840 frames, and glide
        // 0 jumps at once.
        pitch = glide > 0.0 ? pitch + (note - pitch) * (1.0 - std::exp (-1.0 / (glide * rate))) : note;
        // Pitch 60 with no bend gives about 261.6 Hz. The cap holds f at 21120 Hz.
        const double f = std::min (0.44 * rate, 440.0 * std::pow (2.0, (pitch + bend - 69.0) / 12.0));

        const double sustain = knobs["sustain"];
        switch (stage)
        {
            case 1:
                // Linear attack: attack 0.008 s adds 1/384 per frame, reaching 1 after 384 frames.
                env = static_cast<float> (env + 1.0 / (knobs["attack"] * rate));
                if (env >= 1.0f)
                {
                    env = 1.0f;
                    stage = 2;
                }
                break;
            case 2:
                // Exponential approach to sustain with rate 6/(decay*rate). It snaps into stage 3
                // within 1e-5 so the test later sees an exactly constant level.
                env = static_cast<float> (env + (sustain - env) * (1.0 - std::exp (-6.0 / (knobs["decay"] * rate))));
                if (std::abs (env - sustain) < 1e-5)
                {
                    env = static_cast<float> (sustain);
                    stage = 3;
                }
                break;
            // Sustain is re-read every frame, so a sustain knob change is heard on the next frame.
            case 3: env = static_cast<float> (sustain); break;
            default:
                // Release scales by exp(-9/(release*rate)) per frame. Below 1e-5 the voice ends on
                // that very frame, returning 0 without running the oscillators or filter.
                env = static_cast<float> (env * std::exp (-9.0 / (knobs["release"] * rate)));
                if (env < 1e-5f)
                {
                    note = -1;
                    return 0.0f;
                }
        }

        // Per-sample phase increments, with the sub an octave down at half the main one. The upper
        // clamp 0.45 keeps both edges' correction zones from overlapping.
        const double dt = std::clamp (f / rate, 1e-7, 0.45), subDt = std::clamp (0.5 * f / rate, 1e-7, 0.45);
        const double t = phases[0];
        const double saw = 2.0 * t - 1.0 - blep (t, dt);
        // shape crossfades from the corrected saw (0) to the pulse (1).
        const double main = saw + (pulse (t, dt, knobs["pulse"]) - saw) * knobs["shape"];
        const double sub = pulse (phases[1], subDt, 0.5);
        // Phases advance after the samples are taken, wrapped into [0,1).
        phases[0] = t + dt - std::floor (t + dt);
        phases[1] = phases[1] + subDt - std::floor (phases[1] + subDt);
        // Dividing by sub+1 keeps the mix in the oscillators' range; with sub 1 the sub and main
        // are averaged.
        const double mix = (sub * knobs["sub"] + main) / (knobs["sub"] + 1.0);
        // Drive gain is drive+1, so the default drive 1 doubles the mix before tanh.
        const float x = static_cast<float> (std::tanh (mix * (knobs["drive"] + 1.0)));

        // The envelope sweeps cutoff up by filterenv octaves. With the defaults at env 1 that is
        // 1800 * 2^2.5, about 10182 Hz.
        const double cutoff = std::max (10.0, knobs["cutoff"] * std::pow (2.0, env * knobs["filterenv"]));
        // Prewarped integrator gain for a cutoff kept between 10 Hz and 0.42*rate.
        const double g = std::tan (std::min (0.42 * rate, std::max (10.0, cutoff)) * M_PI / rate);
        // Damping runs from 2 at resonance 0 down to 0.15 at resonance 1.
        const double k = 2.0 - 1.85 * knobs["resonance"];
        // Zero-delay-feedback state-variable filter: v1 is the band output and v2 the low-pass
        // output solved this frame. s1 and s2 are the trapezoidal integrator states, updated as 2v
        // - s.
        const double v1 = (s1 + g * (x - s2)) / (1.0 + g * (g + k));
        const double v2 = s2 + g * v1;
        s1 = static_cast<float> (2.0 * v1 - s1);
        s2 = static_cast<float> (2.0 * v2 - s2);
        const double s = static_cast<float> (v2) * (env * velocity);
        // With output at -9 dB the level factor is about 0.355, times sqrt(0.5) and 0.8.
        return static_cast<float> (std::sqrt (0.5) * s * std::pow (10.0, knobs["output"] / 20.0) * 0.8);
    }

private:
    // env and the filter states are floats, so rounding happens each frame just as the assignments
    // above dictate.
    float env = 0.0f, s1 = 0.0f, s2 = 0.0f;
    double phases[2] = {};
};
} // namespace

TEST (SoloistVoice, MatchesADirectModelThroughLegatoBendKnobsAndRelease)
{
    InstrumentRig rig (56);
    SoloistModel model;
    for (auto& knob : model.knobs)
        knob.second = static_cast<float> (knob.second); // the engine's values are floats
    // Every knob change goes to both sides, rounded to float, so the model's formulas see exactly
    // the engine's value.
    auto setKnob = [&] (const char* id, double value) {
        rig.set (id, static_cast<float> (value));
        model.knobs[id] = static_cast<float> (value);
    };

    // Each step: what happens at its first frame, then how many frames are rendered.
    struct Step
    {
        const char* what;
        int frames;
    };
    // Frame counts are long enough for each change to settle. For the final release at 0.3 s, the
    // envelope shrinks by exp(-1/1600) per frame, so going from 0.4 to 1e-5 takes about 17000 of
    // the 40000 frames.
    const Step steps[] = { { "C", 30000 },      { "E legato", 9000 },    { "bend", 4000 },        { "knobs", 6000 },
                           { "no glide", 3000 }, { "release E", 12000 }, { "release C", 40000 } };
    double peak = 0.0, worst = 0.0;
    for (const auto& step : steps)
    {
        const std::string what = step.what;
        if (what == "C")
        {
            rig.engine.noteOn (60, 0.9f);
            model.start (60, 0.9f);
        }
        else if (what == "E legato")
        {
            rig.engine.noteOn (64, 0.5f);
            // Legato: only note and velocity change; pitch glides from where it was and the
            // envelope keeps its stage.
            model.note = 64;
            model.velocity = 0.5f;
        }
        else if (what == "bend")
        {
            rig.engine.setPitchBend (-1.5f);
            model.bend = -1.5;
        }
        else if (what == "knobs")
        {
            setKnob ("cutoff", 700.0);
            setKnob ("resonance", 0.9);
            setKnob ("drive", 3.5);
            setKnob ("shape", 0.2);
            setKnob ("sub", 1.0);
            setKnob ("sustain", 0.4); // the sustain level follows the knob
        }
        else if (what == "no glide")
        {
            // Glide is zeroed before note 67 arrives, so the model's pitch jumps on the next
            // frame.
            setKnob ("glide", 0.0);
            rig.engine.noteOn (67, 0.7f);
            model.note = 67;
            model.velocity = 0.7f;
        }
        else if (what == "release E")
        {
            rig.engine.noteOff (64);
            rig.engine.noteOff (67); // back to C, the only key still down
            // The model takes back C's own velocity 0.9. With glide still 0 the pitch returns at
            // once.
            model.note = 60;
            model.velocity = 0.9f;
        }
        else
        {
            rig.engine.noteOff (60);
            // Any stage other than 1 to 3 runs the model's release branch.
            model.stage = 4;
        }

        for (int i = 0; i < step.frames; ++i)
        {
            // render(1) returns the index in rig.left of the frame just rendered.
            const auto index = rig.render (1);
            const double expected = model.frame();
            // peak is measured on the model, so a silent model alongside a silent engine cannot
            // pass.
            peak = std::max (peak, std::abs (expected));
            worst = std::max (worst, std::abs (rig.left[index] - expected));
            ASSERT_EQ (rig.left[index], rig.right[index]) << what << " frame " << i;
        }
        // worst is never reset, so each step's check also covers every earlier frame.
        EXPECT_LT (worst, 1e-6) << "after " << what;
    }
    EXPECT_GT (peak, 0.1);
    // The release has run past the 1e-5 threshold, so the voice has stopped and its last sample is
    // exactly zero.
    EXPECT_FALSE (rig.engine.voice (0).sounding());
    EXPECT_EQ (rig.left.back(), 0.0f);
}

TEST (SoloistVoice, ARestartedNoteSoundsAsOnAFreshEngine)
{
    // The drive stage is computed a frame ahead; a voice that starts again on the same pitch must
    // not take the value left from its previous phases.
    const std::vector<float> fresh = [] {
        InstrumentRig rig (56);
        rig.engine.noteOn (60, 0.8f);
        rig.render (3000);
        return rig.left;
    }();
    const struct
    {
        const char* how;
        void (*stop) (veksuite::InstrumentEngine&);
    } restarts[] = {
        { "after all notes off", [] (veksuite::InstrumentEngine& engine) { engine.allNotesOff(); } },
        { "in the release tail", [] (veksuite::InstrumentEngine& engine) { engine.noteOff (60); } },
    };
    for (const auto& restart : restarts)
    {
        InstrumentRig rig (56);
        rig.engine.noteOn (60, 0.8f);
        // 1234 frames leaves the oscillators mid-cycle. The 100 frames after the stop let state
        // change before the same note starts again.
        rig.render (1234);
        restart.stop (rig.engine);
        rig.render (100);
        rig.engine.noteOn (60, 0.8f);
        const auto first = rig.render (3000);
        // Only the frames from the restart on are compared, and equality must be exact.
        const std::vector<float> again (rig.left.begin() + (long) first, rig.left.end());
        EXPECT_EQ (again, fresh) << restart.how;
    }
}

TEST (SoloistVoice, ANoteAtRestFollowsEveryEventAfterIt)
{
    // Once its glide and envelope have come to rest, the voice stops deriving its frame values;
    // each event here comes after such a rest and must still be heard as the model hears it.
    InstrumentRig rig (56);
    SoloistModel model;
    for (auto& knob : model.knobs)
        knob.second = static_cast<float> (knob.second);
    // 60000 frames for C let everything come to rest. The decay closes in at 1/2800 per frame and
    // needs about 28900 frames to come within 1e-5 of sustain. Each later event therefore arrives
    // with the voice at rest.
    const struct
    {
        const char* what;
        void (*apply) (InstrumentRig&, SoloistModel&);
        int frames;
    } steps[] = {
        { "C", [] (InstrumentRig& r, SoloistModel& m) { r.engine.noteOn (60, 0.9f), m.start (60, 0.9f); }, 60000 },
        { "bend", [] (InstrumentRig& r, SoloistModel& m) { r.engine.setPitchBend (-1.5f), m.bend = -1.5; }, 4000 },
        { "cutoff and no glide", [] (InstrumentRig& r, SoloistModel& m) { r.set ("cutoff", 700.0f).set ("glide", 0.0f), m.knobs["cutoff"] = 700.0, m.knobs["glide"] = 0.0; }, 4000 },
        { "legato E", [] (InstrumentRig& r, SoloistModel& m) { r.engine.noteOn (64, 0.5f), m.note = 64, m.velocity = 0.5f; }, 4000 },
        { "back to C", [] (InstrumentRig& r, SoloistModel& m) { r.engine.noteOff (64), m.note = 60, m.velocity = 0.9f; }, 4000 },
        { "sustain", [] (InstrumentRig& r, SoloistModel& m) { r.set ("sustain", 0.4f), m.knobs["sustain"] = 0.4f; }, 40000 },
        { "release", [] (InstrumentRig& r, SoloistModel& m) { r.engine.noteOff (60), m.stage = 4; }, 40000 },
    };
    for (const auto& step : steps)
    {
        step.apply (rig, model);
        const auto first = rig.render (step.frames);
        double worst = 0.0;
        for (int i = 0; i < step.frames; ++i)
            worst = std::max (worst, std::abs (rig.left[first + (std::size_t) i] - static_cast<double> (model.frame())));
        EXPECT_LT (worst, 1e-6) << "after " << step.what;
    }
    EXPECT_FALSE (rig.engine.voice (0).sounding());
}

TEST (SoloistVoice, OscillatorEdgesAreCorrectedAtEveryPitchAndWidth)
{
    // The step corrections are computed only near an edge; notes from very low to the highest
    // frequency (increments from tiny to 0.44) with the narrowest and widest pulses must still
    // sound as the model, whose every frame computes them all.
    const struct
    {
        int note;
        // Note 21 gives an increment of about 0.00057. Note 127 bent up 48 semitones asks for far
        // more than the cap, so the main increment is exactly 0.44 and the sub's 0.22. Widths 0.1
        // and 0.9 put the falling edge close to the rising one.
        float width, bend;
    } cases[] = { { 21, 0.1f, 0.0f }, { 48, 0.9f, 0.0f }, { 84, 0.1f, 0.0f }, { 108, 0.9f, 0.0f }, { 127, 0.5f, 48.0f } };
    for (const auto& c : cases)
    {
        InstrumentRig rig (56);
        SoloistModel model;
        // Width is set before the rounding loop so the model holds the same float value the rig
        // gets.
        model.knobs["pulse"] = c.width;
        for (auto& knob : model.knobs)
            knob.second = static_cast<float> (knob.second);
        rig.set ("pulse", c.width);
        // Bend is applied before noteOn so the first frame already runs at the final pitch.
        rig.engine.setPitchBend (c.bend);
        model.bend = c.bend;
        rig.engine.noteOn (c.note, 1.0f);
        model.start (c.note, 1.0f);
        const auto first = rig.render (30000);
        double worst = 0.0;
        for (int i = 0; i < 30000; ++i)
            worst = std::max (worst, std::abs (rig.left[first + (std::size_t) i] - static_cast<double> (model.frame())));
        EXPECT_LT (worst, 1e-6) << "note " << c.note << " width " << c.width;
    }
}
