/*
 * Reads an impulse file relative to the working directory, adds it to the plugin's current state
 * blob and loads that blob back, setting error and returning false when the file won't read or the
 * blob won't take it.
 */
#include "CabinetOption.h"

#include "plugin/CabinetImpulse.h"

bool loadCabinetThroughState (juce::AudioProcessor& plugin, const juce::String& path, double sampleRate, juce::String& error)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    const auto samples = cabinet::readImpulseFile (file, sampleRate);
    if (! samples.has_value())
    {
        error = path + " is not a usable impulse response (a WAV, AIFF or FLAC file with samples within +-4)";
        return false;
    }
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    if (! cabinet::addToStateBlob (state, *samples, file.getFileName(), sampleRate))
    {
        error = "--ir needs Boxwood (ProductId 53)";
        return false;
    }
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}
