#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Processor;

// Small helpers shared by the vek-host commands.

// Writes a PNG, replacing the file only once the whole picture is written.
bool writePng (const juce::Image& image, const juce::File& file);

// Lets the message loop (timers, repaints) run for a while.
void runMessageLoop (int milliseconds);

// Runs seconds of the demonstration programme through a prepared processor in 512-frame blocks,
// so that its meters and displays show live values.
void playProgramme (juce::AudioProcessor& processor, double seconds);

// The Editor of a processor, width pixels wide at the product's design proportions, painted
// after the message loop has let its timers run.
juce::Image snapshotEditor (Processor& processor, int width);
