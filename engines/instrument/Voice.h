#pragma once

#include "VoiceFilter.h"

#include <cstdint>

// One of the sixteen voices of the Instrument engine: the note it plays, its envelope and the
// state its product's synthesis keeps between frames.
namespace veksuite
{

enum EnvelopeStage
{
    Attack = 1,
    Decay = 2,
    Sustain = 3,
    Release = 4
};

struct Voice
{
    int note = -1; // -1 = free
    int stage = 0;
    int drumType = 0;
    bool held = false;
    std::uint64_t stamp = 0; // note counter at the start: the age used for stealing
    double pitch = 60.0; // in notes; glides in the monophonic products
    double time = 0.0; // seconds since the voice started
    float velocity = 0.0f;
    float envelope = 0.0f;

    VoiceFilter filter;
    double phase[6] = {};
    float feedback = 0.0f; // Bronze: operator 4's last output
    float noiseLow = 0.0f; // Thunderbox: the low-passed noise

    // Derived values kept while their inputs stay the same.
    double frequencyPitch = -1000.0, frequency = 0.0; // pitch + bend and its frequency

    bool sounding() const { return note >= 0; }
};

} // namespace veksuite
