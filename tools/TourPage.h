#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the tour measured of one product, and the files it wrote for it (names relative to the page).
struct TourEntry
{
    int productId = 0;
    juce::String name;        // "Vek Tidewater"
    juce::String description; // the catalogue's one line
    juce::uint32 accent = 0;  // ARGB
    bool instrument = false;
    juce::StringArray setting; // the characterful setting, "<name>=<value>" each

    juce::String picture, dry, defaults, characterful; // dry is empty for instruments, characterful when there is no setting
    std::vector<float> inputSpectrum, outputSpectrum;  // dB at log-spaced points (averageSpectrumDb)
    std::vector<float> reduction;                      // the gain reduction the product reports, per block, in dB
    double blockSeconds = 0.0;

    double inputPeakDb = 0.0, inputRmsDb = 0.0, outputPeakDb = 0.0, outputRmsDb = 0.0;
    int latencySamples = 0;
    double realTimeFactor = 0.0;
};

// One self-contained page: per product its picture, players for the dry and processed sound,
// spectra of input and output, the gain reduction over time where the product reports any, and
// its figures. No remote scripts or fonts; the one inline script marks pictures that did not load
// (data-broken-images on the body: "none" when all loaded).
juce::String tourPage (const std::vector<TourEntry>& entries);

// Every file the page refers to, in the order of the entries.
juce::StringArray referencedFiles (const std::vector<TourEntry>& entries);
