/*
 * Runs the host's audio through the engine one frame at a time. processBlock and
 * processBlockBypassed both reach processFrames, which dispatches MIDI at its sample position,
 * steps the parameter smoothing, and mixes the engine's output with a copy of the input delayed by
 * the engine's latency. It then publishes peaks, waveform and spectrum frames. prepareToPlay must
 * run first: it prepares the engine, sizes the dry delay rings and snaps the smoothed values and
 * the wet mix to their targets. handleMidi keeps the held and sustained note flags that decide
 * when a note off reaches the engine.
 */
#include "Processor.h"

#include <cmath>

// The Processor's audio path: per-sample parameter smoothing around the engine, sample-accurate
// MIDI for the instruments, the latency-aligned bypass crossfade, the output guard, and the
// meters, waveform and spectrum frames published for the editor.

void Processor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    analyserSampleRate = newSampleRate;
    engine->prepare (newSampleRate, samplesPerBlock);
    // The impulse is handed over after engine->prepare, since engines allocate only in prepare.
    handImpulseToEngine();
    setLatencySamples (engine->latencySamples());

    // The ring has one slot more than the latency. Writing at dryDelayIndex and reading the next
    // slot returns the input from latency frames ago; with latency 3 the ring has 4 slots.
    const auto ringLength = (std::size_t) std::max (1, engine->latencySamples() + 1);
    dryDelayLeft.assign (ringLength, 0.0f);
    dryDelayRight.assign (ringLength, 0.0f);
    dryDelayIndex = 0;

    // Snapping to the current values keeps playback from starting with a fade.
    for (int row = 0; row < descriptor.count; ++row)
        smoothedValues[(std::size_t) row] = parameterValues[(std::size_t) row]->load();
    // A one-pole coefficient with a 15 ms time constant. At 48 kHz it is 1 - exp(-1/720), about
    // 0.00139 per sample.
    smoothingCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (newSampleRate * 0.015)));
    // The wet mix starts at its target too, so a fresh start does not crossfade.
    wetMix = bypassValue->load() > 0.5f ? 0.0f : 1.0f;

    heldNotes.fill (false);
    sustainedNotes.fill (false);
    sustainPedal = false;
    engine->allNotesOff();
    keyboardState.reset();
}

void Processor::releaseResources()
{
    engine->allNotesOff();
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processFrames (buffer, midi, bypassValue->load() > 0.5f);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Host bypass sets the wet target to 0, so the output fades to the latency-aligned dry signal
    // instead of cutting.
    processFrames (buffer, midi, true);
}

void Processor::processFrames (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;
    const int channels = buffer.getNumChannels();
    if (channels == 0)
        return;
    const int frames = buffer.getNumSamples();

    const bool instrument = acceptsMidi();
    if (instrument)
    {
        // Instruments take no audio input: the engine receives silent frames and writes its voice
        // into them.
        if (! buffer.hasBeenCleared())
            buffer.clear();
        // The true argument merges the on-screen keyboard's events into midi, so they reach
        // handleMidi below like host notes.
        keyboardState.processNextMidiBuffer (midi, 0, frames, true);
    }

    float* left = buffer.getWritePointer (0);
    float* right = channels >= 2 ? buffer.getWritePointer (1) : nullptr;

    // One set of targets for the whole block.
    std::array<float, veksuite::maxParameters> targets;
    for (int row = 0; row < descriptor.count; ++row)
        targets[(std::size_t) row] = parameterValues[(std::size_t) row]->load();
    const float wetTarget = bypassed ? 0.0f : 1.0f;
    // Values that have reached their targets stay there for the whole block.
    bool settled = true;
    // If any row differs from its target, every row is smoothed on every frame of this block.
    for (int row = 0; row < descriptor.count; ++row)
        settled = settled && smoothedValues[(std::size_t) row] == targets[(std::size_t) row];

    auto nextEvent = midi.cbegin();
    // The rings are sized by prepareToPlay; a block that arrives before it runs without delay.
    // The latency only changes in prepareToPlay, so one read serves the whole block.
    const std::size_t ringLength = dryDelayLeft.size();
    const bool delayedDry = engine->latencySamples() != 0;
    float inputPeakOfBlock = 0.0f, outputPeakOfBlock = 0.0f;

    for (int i = 0; i < frames; ++i)
    {
        // Events at or before frame i are handled before frame i is rendered, so a note starts on
        // its own sample.
        for (; instrument && nextEvent != midi.cend() && (*nextEvent).samplePosition <= i; ++nextEvent)
            handleMidi ((*nextEvent).getMessage());

        for (int row = 0; ! settled && row < descriptor.count; ++row)
            smoothedValues[(std::size_t) row] = smoothTowards (smoothedValues[(std::size_t) row], targets[(std::size_t) row]);

        const float inLeft = left[i];
        // A mono buffer feeds its one channel to both sides of the engine.
        const float inRight = right != nullptr ? right[i] : inLeft;
        float dryLeft = inLeft, dryRight = inRight;
        std::size_t next = 0;
        if (ringLength > 0)
        {
            dryDelayLeft[dryDelayIndex] = inLeft;
            dryDelayRight[dryDelayIndex] = inRight;
            // The next slot holds the oldest sample, and this frame's write will overwrite it one
            // ring length later.
            next = dryDelayIndex + 1 == ringLength ? 0 : dryDelayIndex + 1;
            if (delayedDry)
            {
                dryLeft = dryDelayLeft[next];
                dryRight = dryDelayRight[next];
            }
        }
        inputPeakOfBlock = std::max ({ inputPeakOfBlock, std::abs (inLeft), std::abs (inRight) });

        float wetLeft = inLeft, wetRight = inRight;
        engine->process (wetLeft, wetRight, smoothedValues.data());
        if (wetMix != wetTarget)
            wetMix = smoothTowards (wetMix, wetTarget);

        // A linear crossfade: wetMix 1 gives the engine's output and 0 gives the aligned dry
        // input.
        float outLeft = dryLeft + (wetLeft - dryLeft) * wetMix;
        float outRight = dryRight + (wetRight - dryRight) * wetMix;
        // A NaN or infinity from the engine becomes silence, so it never reaches the host.
        if (! std::isfinite (outLeft))
            outLeft = 0.0f;
        if (! std::isfinite (outRight))
            outRight = 0.0f;

        left[i] = outLeft;
        if (right != nullptr)
            right[i] = outRight;

        if (feedsSpectrum())
            publishSpectrumFrame (outLeft, outRight);
        publishWaveformSample (outLeft);
        // The index advances only after the slot has been read for this frame.
        dryDelayIndex = next;
        // A mono buffer meters only the channel it has.
        outputPeakOfBlock = std::max ({ outputPeakOfBlock, std::abs (outLeft), right != nullptr ? std::abs (outRight) : 0.0f });
    }

    // The peaks are published once per block as the maximum over its frames.
    inputPeak = inputPeakOfBlock;
    outputPeak = outputPeakOfBlock;
    reductionMeter = engine->gainReduction();
    for (int band = 0; band < 4; ++band)
        bandMeters[(std::size_t) band] = engine->bandGain (band);

    // The MIDI buffer is cleared, so the plugin sends no MIDI on to the host.
    midi.clear();
}

float Processor::smoothTowards (float value, float target) const
{
    // The one-pole step; once float rounding makes the step vanish short of the target, the value
    // lands on it, so a finished fade (bypass off included) is exact instead of stalling nearby.
    const float next = value + (target - value) * smoothingCoefficient;
    return next == value ? target : next;
}

void Processor::publishSpectrumFrame (float left, float right)
{
    const auto written = spectrumWriteCount.load (std::memory_order_relaxed);
    if (written - spectrumReadCount.load (std::memory_order_acquire) > spectrumCapacity - 1)
        return; // full: drop the newest frame until the reader catches up
    // The frame is written before the release store of the count, so a reader that acquires the
    // count sees it complete.
    spectrumFifo[written % spectrumCapacity] = { left, right };
    spectrumWriteCount.store (written + 1, std::memory_order_release);
}

void Processor::publishWaveformSample (float left)
{
    // The waveform keeps one output sample in 8; at 48 kHz that is 6000 a second.
    if (++waveformSampleCount % 8 != 0)
        return;
    const auto written = waveformWriteCount.load (std::memory_order_relaxed);
    // The ring overwrites its oldest entry, and nothing checks a reader.
    waveform[written % waveformLength].store (left, std::memory_order_relaxed);
    waveformWriteCount.store (written + 1, std::memory_order_relaxed);
}

void Processor::handleMidi (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
    {
        const int note = message.getNoteNumber();
        heldNotes[(std::size_t) note] = true;
        // A note struck again is no longer waiting for the pedal's release.
        sustainedNotes[(std::size_t) note] = false;
        engine->noteOn (note, message.getVelocity() / 127.0f);
    }
    else if (message.isNoteOff())
    {
        const int note = message.getNoteNumber();
        heldNotes[(std::size_t) note] = false;
        // With the pedal down, the note off waits until the pedal comes up.
        if (sustainPedal)
            sustainedNotes[(std::size_t) note] = true;
        else
            engine->noteOff (note);
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        // Clearing the flags and the pedal means a later pedal release sends no stray note offs.
        engine->allNotesOff();
        heldNotes.fill (false);
        sustainedNotes.fill (false);
        sustainPedal = false;
    }
    else if (message.isPitchWheel())
    {
        // The 14-bit wheel maps to ±2 semitones: 0 gives -2, 8192 gives 0, and 16383 gives about
        // +1.9998.
        engine->setPitchBend (static_cast<float> (message.getPitchWheelValue() - 8192) / 8192.0f * 2.0f);
    }
    else if (message.isControllerOfType (64))
    {
        // Controller values 64 to 127 hold the pedal down; only a release goes on to free notes.
        sustainPedal = message.getControllerValue() > 63;
        if (sustainPedal)
            return;
        for (std::size_t note = 0; note < heldNotes.size(); ++note)
        {
            // Only notes released under the pedal and not struck again are stopped.
            if (sustainedNotes[note] && ! heldNotes[note])
            {
                engine->noteOff ((int) note);
                sustainedNotes[note] = false;
            }
        }
    }
}
