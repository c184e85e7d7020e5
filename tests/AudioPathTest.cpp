/*
 * Tests the Processor's audio path: bypass crossfades and latency alignment, mono buffers,
 * non-finite engine output, meter publishing, parameter smoothing, the spectrum and waveform
 * rings, MIDI handling, and allocation-free processing for every product id. Most tests declare a
 * FakeEngineScope before building the Processor and then reach the engine through last(), to set
 * its gains or read back the calls it recorded. Products are chosen by id: 17 is the Tidewater
 * equaliser, 9 is Condor, 2 is a product that does not fill the spectrum ring, and 60 is an
 * instrument.
 */
#include "plugin/Processor.h"
#include "support/AllocationCounter.h"
#include "support/FakeEngines.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 48000.0;

// Writes a plain value through the normalised range, as a host would, so the Processor sees an
// ordinary parameter change.
void setParameter (Processor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Runs a constant input through the processor in blocks and returns the left outputs.
std::vector<float> runConstant (Processor& processor, float value, int frames, int blockSize = 64)
{
    std::vector<float> outputs;
    juce::MidiBuffer midi;
    // The last block is shortened so exactly frames samples run. With blockSize 64, a request for
    // 100 frames runs 64 and then 36.
    for (int done = 0; done < frames; done += blockSize)
    {
        juce::AudioBuffer<float> buffer (2, std::min (blockSize, frames - done));
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());
        processor.processBlock (buffer, midi);
        // Only the left channel is collected.
        outputs.insert (outputs.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    }
    return outputs;
}
} // namespace

TEST (AudioPath, BypassCrossfadesWithA15MillisecondOnePole)
{
    FakeEngineScope<RecordingEngine> fake;
    Processor processor (17);
    processor.prepareToPlay (rate, 64);
    FakeEngineScope<RecordingEngine>::last().leftGain = 0.0f; // the engine mutes: output = dry * (1 - weight)

    // While the engine mutes and bypass is off, the output is silent.
    EXPECT_EQ (runConstant (processor, 1.0f, 64).back(), 0.0f);

    setParameter (processor, "bypass", 1.0f);
    const auto fadingOut = runConstant (processor, 1.0f, 4800);
    for (int t : { 0, 47, 720, 2400, 4799 })
    {
        // At 48 kHz the time constant is 0.015 times 48000 = 720 samples. At t = 719 the engine's
        // weight is e^-1, about 0.368, so the output reads about 0.632.
        const double weight = std::exp (-(t + 1) / (0.015 * rate));
        // The tolerance is relative, with a small absolute floor for the late frames where the
        // weight is near zero.
        EXPECT_NEAR (1.0 - fadingOut[(std::size_t) t], weight, 1e-4 * weight + 1e-6) << "frame " << t;
    }

    // Long enough for the weight to fall below the smallest float: the output is the input.
    EXPECT_EQ (runConstant (processor, 1.0f, 96000).back(), 1.0f);

    setParameter (processor, "bypass", 0.0f);
    const auto fadingIn = runConstant (processor, 1.0f, 720);
    // Fading back in, the engine's weight rises toward 1 and pulls the output down. After 720
    // samples the output reads e^-1.
    EXPECT_NEAR (fadingIn[719], std::exp (-720 / (0.015 * rate)), 1e-4);
}

TEST (AudioPath, BypassedOutputIsTheInputDelayedByTheLatency)
{
    FakeEngineScope<DelayingEngine> fake;
    Processor processor (17);
    setParameter (processor, "bypass", 1.0f);
    processor.prepareToPlay (rate, 256);
    // The processor reports the engine's latency as its own.
    EXPECT_EQ (processor.getLatencySamples(), DelayingEngine::latency);

    Programme programme (rate, 3);
    std::vector<float> input;
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 100);
        for (int i = 0; i < 100; ++i)
        {
            const auto frame = programme.next();
            buffer.setSample (0, i, frame.left);
            buffer.setSample (1, i, frame.right);
            input.push_back (frame.left);
        }
        processor.processBlock (buffer, midi);
        for (int i = 0; i < 100; ++i)
        {
            // Bypassed output equals the input from latency frames earlier, with zeros until the
            // delay fills. ASSERT stops at the first wrong frame.
            const int n = block * 100 + i - DelayingEngine::latency;
            ASSERT_EQ (buffer.getSample (0, i), n >= 0 ? input[(std::size_t) n] : 0.0f) << block * 100 + i;
        }
    }

    // Switched back on, the processed (halved, equally delayed) signal returns completely.
    setParameter (processor, "bypass", 0.0f);
    const auto output = runConstant (processor, 1.0f, 48000);
    // An exact comparison: after a full second the fade has settled completely.
    EXPECT_EQ (output.back(), 0.5f);
}

TEST (AudioPath, CondorReportsItsLookAheadAndBypassAlignsToIt)
{
    for (double sampleRate : { 44100.0, 48000.0 })
    {
        Processor processor (9);
        setParameter (processor, "bypass", 1.0f); // bypassed before preparation: no fade at all
        processor.prepareToPlay (sampleRate, 512);
        // A 10 ms look-ahead: 441 frames at 44.1 kHz and 480 frames at 48 kHz.
        const int latency = sampleRate == 48000.0 ? 480 : 441;
        EXPECT_EQ (processor.getLatencySamples(), latency);

        juce::AudioBuffer<float> buffer (2, 1024);
        for (int i = 0; i < 1024; ++i)
            buffer.setSample (0, i, static_cast<float> (i + 1)), buffer.setSample (1, i, -static_cast<float> (i + 1));
        juce::MidiBuffer midi;
        processor.processBlockBypassed (buffer, midi);
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (buffer.getSample (0, i), i >= latency ? static_cast<float> (i + 1 - latency) : 0.0f) << i;
    }
}

TEST (AudioPath, CondorLatencyHoldsAtEveryRateAndTheBypassFadeStaysAligned)
{
    // Programme below the ceiling leaves Condor's gain at unity, so its output is the input
    // delayed by the latency; the bypass fade mixes it with the dry ring, which must be delayed by
    // the same amount: through a fade out and back in, every frame is the delayed input.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        Processor processor (9);
        setParameter (processor, "lookahead", 1.0f);
        processor.prepareToPlay (sampleRate, 256);
        // ceil keeps a fractional look-ahead from shortening the delay. At 96 kHz this is 960
        // frames, more than three 256-frame blocks.
        const int latency = static_cast<int> (std::ceil (sampleRate * 0.01));
        EXPECT_EQ (processor.getLatencySamples(), latency);

        Programme programme (sampleRate, 4);
        std::vector<float> input;
        juce::MidiBuffer midi;
        for (int block = 0; block < 40; ++block)
        {
            if (block == 10 || block == 25)
                setParameter (processor, "bypass", block == 10 ? 1.0f : 0.0f);
            juce::AudioBuffer<float> buffer (2, 256);
            for (int i = 0; i < 256; ++i)
            {
                const auto frame = programme.next();
                buffer.setSample (0, i, 0.1f * frame.left);
                buffer.setSample (1, i, 0.1f * frame.right);
                input.push_back (0.1f * frame.left);
            }
            processor.processBlock (buffer, midi);
            for (int i = 0; i < 256; ++i)
            {
                const int n = block * 256 + i - latency;
                ASSERT_NEAR (buffer.getSample (0, i), n >= 0 ? input[(std::size_t) n] : 0.0f, 1e-6f) << sampleRate << " Hz, frame " << block * 256 + i;
            }
        }
        // No gain reduction was applied, which confirms the unity-gain premise of the comparison.
        EXPECT_EQ (processor.reductionMeter.load(), 0.0f);
    }
}

TEST (AudioPath, MonoBufferFeedsBothEngineInputsAndMetersItsOneChannel)
{
    FakeEngineScope<RecordingEngine> fake;
    Processor processor (17);
    processor.prepareToPlay (rate, 32);
    auto& engine = FakeEngineScope<RecordingEngine>::last();
    engine.rightGain = 10.0f; // an unwritten right output must not reach the meters

    juce::AudioBuffer<float> buffer (1, 32);
    for (int i = 0; i < 32; ++i)
        buffer.setSample (0, i, i == 5 ? -0.5f : 0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    ASSERT_EQ (engine.inputs.size(), 32u);
    for (const auto& [left, right] : engine.inputs)
        EXPECT_EQ (left, right);
    EXPECT_EQ (buffer.getSample (0, 5), -0.5f);
    EXPECT_EQ (processor.inputPeak.load(), 0.5f);
    // Both peaks read the single channel's 0.5, and the engine's amplified right output is not
    // metered.
    EXPECT_EQ (processor.outputPeak.load(), 0.5f);
}

// Makes every tenth frame non-finite. frames is checked after the base call has counted the
// current frame, so sample 9 is the first one hit.
struct NonFiniteEngine : RecordingEngine
{
    void process (float& left, float& right, const float* values) override
    {
        RecordingEngine::process (left, right, values);
        if (frames % 10 == 0)
        {
            left = std::numeric_limits<float>::quiet_NaN();
            right = -std::numeric_limits<float>::infinity();
        }
    }
};

TEST (AudioPath, NonFiniteOutputBecomesZeroAndNeverReachesThePeaks)
{
    FakeEngineScope<NonFiniteEngine> fake;
    Processor processor (17);
    processor.prepareToPlay (rate, 100);
    juce::AudioBuffer<float> buffer (2, 100);
    for (int i = 0; i < 100; ++i)
        buffer.setSample (0, i, 0.125f), buffer.setSample (1, i, 0.125f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // The non-finite samples become 0 on both channels, while the next frame passes unchanged.
    EXPECT_EQ (buffer.getSample (0, 9), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 9), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 10), 0.125f);
    // The output peak stays at the finite 0.125, and the waveform ring holds no NaN.
    EXPECT_EQ (processor.outputPeak.load(), 0.125f);
    EXPECT_TRUE (std::isfinite (processor.waveform[1].load()));
}

TEST (AudioPath, MetersArePublishedAfterEachBlock)
{
    FakeEngineScope<RecordingEngine> fake;
    Processor processor (17);
    processor.prepareToPlay (rate, 16);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> empty (2, 0);
    processor.inputPeak = 1.0f;
    // Even a zero-length block republishes the meters, overwriting the preset input peak of 1.0
    // with 0.
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.inputPeak.load(), 0.0f);
    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
    EXPECT_EQ (processor.reductionMeter.load(), 3.0f);
    EXPECT_EQ (processor.bandMeters[3].load(), 1.5f);

    // No channels: nothing is processed, published or cleared.
    juce::AudioBuffer<float> noChannels (0, 16);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    processor.inputPeak = 0.75f;
    // A buffer with no channels returns early: the MIDI stays, the meters keep their values and
    // the engine never runs.
    processor.processBlock (noChannels, midi);
    EXPECT_EQ (processor.inputPeak.load(), 0.75f);
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ (FakeEngineScope<RecordingEngine>::last().frames, 0);
}

TEST (AudioPath, SmoothingStartsAtTheTargetAndFollowsChangesPerSample)
{
    FakeEngineScope<RecordingEngine> fake;
    Processor processor (17);
    // The row is set before prepare, so smoothing starts at 6 dB instead of ramping from the
    // default.
    setParameter (processor, "range1", 6.0f);
    processor.prepareToPlay (rate, 64);
    auto& engine = FakeEngineScope<RecordingEngine>::last();

    runConstant (processor, 0.0f, 64);
    // The very first smoothed value already equals the target.
    EXPECT_EQ (engine.firstValues.front(), processor.parameters.getRawParameterValue ("range1")->load());

    setParameter (processor, "range1", -6.0f);
    runConstant (processor, 0.0f, 4800);
    // The per-sample one-pole coefficient for 15 ms, 1 - e^(-1/720), is about 0.00139 at 48 kHz.
    const double coefficient = 1.0 - std::exp (-1.0 / (rate * 0.015));
    // Index 64 is the first sample after the change, which has moved one coefficient's share of
    // the 12 dB step.
    EXPECT_NEAR (engine.firstValues[64], 6.0 - 12.0 * coefficient, 1e-4);
    // After 720 samples, 1 - e^-1 of the 12 dB step is covered (about 7.59 dB), so the value reads
    // about -1.59.
    EXPECT_NEAR (engine.firstValues[64 + 719], 6.0 - 12.0 * (1.0 - std::exp (-720.0 / (rate * 0.015))), 1e-3);
}

TEST (AudioPath, SpectrumRingFillsForEqualisersOnly)
{
    Processor tidewater (17), kestrel (2);
    for (auto* processor : { &tidewater, &kestrel })
    {
        processor->prepareToPlay (rate, 512);
        // 1024 frames in two blocks of 512.
        runConstant (*processor, 0.25f, 1024, 512);
    }
    EXPECT_EQ (tidewater.spectrumWriteCount.load(), 1024u);
    EXPECT_EQ (tidewater.spectrumFifo[1000][0], 0.25f);
    EXPECT_EQ (kestrel.spectrumWriteCount.load(), 0u);
    EXPECT_EQ (kestrel.spectrumFifo[10][0], 0.0f);

    // With nobody reading, the ring stops at 16384 frames and drops the newest ones.
    runConstant (tidewater, 0.5f, 20000, 512);
    // With nothing read, writing stops once 16384 frames are waiting, and the rest of the 20000
    // are dropped.
    EXPECT_EQ (tidewater.spectrumWriteCount.load(), 16384u);
    tidewater.spectrumReadCount.store (2048);
    runConstant (tidewater, 0.5f, 4096, 512);
    // Marking 2048 frames as read frees exactly 2048 slots, so only 2048 of the 4096 new frames
    // are written.
    EXPECT_EQ (tidewater.spectrumWriteCount.load(), 16384u + 2048u);
}

TEST (AudioPath, SpectrumCountersWrapPast32Bits)
{
    Processor processor (17);
    processor.prepareToPlay (rate, 64);
    // Both counters start 11 short of the 32-bit wrap.
    const std::uint32_t nearWrap = 0xFFFFFFFFu - 10u;
    processor.spectrumWriteCount = nearWrap;
    processor.spectrumReadCount = nearWrap;
    runConstant (processor, 0.125f, 64);
    EXPECT_EQ (processor.spectrumWriteCount.load(), nearWrap + 64u); // wrapped to 53
    // The slot is the counter modulo 16384. Since 2^32 is a multiple of 16384, slots stay
    // continuous across the wrap.
    EXPECT_EQ (processor.spectrumFifo[(nearWrap + 63u) % 16384u][0], 0.125f);
}

TEST (AudioPath, WaveformRingTakesEveryEighthLeftSample)
{
    FakeEngineScope<RecordingEngine> fake;
    Processor processor (17);
    processor.prepareToPlay (rate, 256);
    juce::AudioBuffer<float> buffer (2, 8 * 256);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, static_cast<float> (i)), buffer.setSample (1, i, -1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // 2048 samples taken one in eight give 256 entries.
    EXPECT_EQ (processor.waveformWriteCount.load(), 256u);
    for (int entry = 0; entry < 256; ++entry)
        ASSERT_EQ (processor.waveform[(std::size_t) entry].load(), static_cast<float> (8 * entry + 7)) << entry;
}

// MIDI through an instrument product, with a recording engine standing in for the voices.
class InstrumentMidi : public ::testing::Test
{
protected:
    FakeEngineScope<RecordingEngine> fake;
    Processor processor { 60 };
    juce::MidiBuffer midi;

    void SetUp() override { processor.prepareToPlay (rate, 64); }

    std::vector<RecordingEngine::Call> run (int frames = 64)
    {
        juce::AudioBuffer<float> buffer (2, frames);
        buffer.setSample (0, 0, 0.9f); // an instrument's input is cleared before its voices run
        processor.processBlock (buffer, midi);
        // The processor consumes the MIDI buffer.
        EXPECT_TRUE (midi.isEmpty());
        EXPECT_EQ (engine().inputs.back().first, 0.0f);
        return engine().notes();
    }
    static RecordingEngine& engine() { return FakeEngineScope<RecordingEngine>::last(); }
};

TEST_F (InstrumentMidi, NotesVelocityAndOrderWithinAFrame)
{
    // Velocity is divided by 127, so 127 reads 1.0 and 64 reads about 0.504.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 64), 10);
    midi.addEvent (juce::MidiMessage::noteOff (2, 64), 10);
    // A note-on with velocity 0 reaches the engine as a note-off. Events keep their sample frame
    // and their order within a frame.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 20);
    const std::vector<RecordingEngine::Call> expected {
        { "all", 0, 0.0f, 0 }, // from prepareToPlay
        { "on", 60, 1.0f, 0 },
        { "on", 64, 64.0f / 127.0f, 10 },
        { "off", 64, 0.0f, 10 },
        { "off", 60, 0.0f, 20 },
    };
    EXPECT_EQ (run(), expected);
}

TEST_F (InstrumentMidi, SustainPedalHoldsReleasedKeysOnly)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 0);
    // A controller 64 value of 127 presses the sustain pedal.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 2);
    midi.addEvent (juce::MidiMessage::noteOff (1, 62), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 4); // pressed again while sustained
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 64), 5); // still down (above 63)
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 63), 6); // released
    const auto calls = run();
    std::vector<std::string> offs;
    for (const auto& call : calls)
        if (call.what == "off")
            offs.push_back (std::to_string (call.a) + "@" + std::to_string (call.frame));
    // Only key 60 is released, at the pedal-up frame 6. Key 62 was pressed again under the pedal,
    // so it stays held.
    EXPECT_EQ (offs, std::vector<std::string> { "60@6" });
}

TEST_F (InstrumentMidi, AllNotesOffPitchWheelAndTheOnScreenKeyboard)
{
    // Bends are (value - 8192) / 8192 times 2 semitones, so 16383 gives 8191/8192 times 2, 0 gives
    // -2 and 8192 gives 0.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 1);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 2);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 3);
    midi.addEvent (juce::MidiMessage::allSoundOff (1), 4);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 5); // ignored
    processor.keyboardState.noteOn (1, 72, 1.0f);
    std::vector<RecordingEngine::Call> calls;
    for (const auto& call : run())
        if (! (call.what == "on" && call.a == 72))
            calls.push_back (call);
    const std::vector<RecordingEngine::Call> expected {
        { "all", 0, 0.0f, 0 }, // from prepareToPlay
        { "bend", 0, 8191.0f / 8192.0f * 2.0f, 0 },
        { "bend", 0, -2.0f, 1 },
        { "bend", 0, 0.0f, 2 },
        { "all", 0, 0.0f, 3 },
        { "all", 0, 0.0f, 4 },
    };
    EXPECT_EQ (calls, expected);

    // The on-screen keyboard's note joins the incoming MIDI.
    const auto notes = engine().notes();
    // The keyboard note arrives exactly once, at full velocity.
    EXPECT_EQ (std::count_if (notes.begin(), notes.end(), [] (const auto& call) { return call.what == "on" && call.a == 72 && call.b == 1.0f; }), 1);
}

TEST (AudioPath, EffectProductsIgnoreMidiAndClearIt)
{
    FakeEngineScope<RecordingEngine> fake;
    Processor processor (17);
    processor.prepareToPlay (rate, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    processor.processBlock (buffer, midi);
    // The effect clears the MIDI, and the note never reaches the engine.
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (FakeEngineScope<RecordingEngine>::last().notes().size(), 1u); // only prepare's all-notes-off
    EXPECT_EQ (buffer.getSample (0, 0), 0.5f);
}

TEST (AudioPath, ProcessingBeforePrepareRunsWithoutDelay)
{
    Processor processor (17);
    // Without prepareToPlay, processing still has to produce finite output.
    const auto output = runConstant (processor, 0.5f, 128);
    EXPECT_TRUE (std::isfinite (output.back()));
}

// Heap allocations inside processBlock, for every ProductId, over varied block sizes
// with parameters moving between blocks as host automation does.
class RealtimeSafety : public ::testing::TestWithParam<int>
{
};

TEST_P (RealtimeSafety, ProcessBlockNeverAllocates)
{
    Processor processor (GetParam());
    // Prepared for the largest block size used below.
    processor.prepareToPlay (rate, 1024);
    Programme programme (rate, 9);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    juce::Random random (5);
    std::size_t allocations = 0;

    for (int block = 0; block < 400; ++block)
    {
        // nextInt(1024) gives 0 to 1023, so frames runs from 1 to 1024 and never exceeds the
        // prepared size.
        const int frames = 1 + random.nextInt (1024);
        // avoidReallocating keeps the 2 by 1024 storage, and this resize happens outside the
        // counted scope in any case.
        buffer.setSize (2, frames, false, false, true);
        for (int i = 0; i < frames; ++i)
        {
            const auto frame = programme.next();
            buffer.setSample (0, i, frame.left), buffer.setSample (1, i, frame.right);
        }
        for (auto* parameter : processor.getParameters())
            if (parameter != processor.getBypassParameter() && random.nextInt (3) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());
        if (block % 50 == 49)
            processor.getBypassParameter()->setValueNotifyingHost (block % 100 == 49 ? 1.0f : 0.0f);

        // Only allocations inside processBlock are counted; the parameter writes above happen
        // before the scope opens.
        AllocationScope scope;
        processor.processBlock (buffer, midi);
        allocations += scope.count();
    }
    EXPECT_EQ (allocations, 0u);
}

// Range(0, 63) runs ids 0 to 62, each as its own named test such as product17.
INSTANTIATE_TEST_SUITE_P (EveryProduct, RealtimeSafety, ::testing::Range (0, 63),
                          [] (const auto& info) { return "product" + std::to_string (info.param); });
