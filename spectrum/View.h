#pragma once

#include "Analyser.h"
#include "EqResponse.h"
#include "catalogue/ProductDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class Processor;

// The equalisers' interactive display: the output spectrum with peak hold, the product's
// response curves over it, and one draggable node per band that edits the parameters inside
// host change gestures.
namespace vekspectrum
{

class View : public juce::Component, private juce::Timer
{
public:
    explicit View (Processor& processor);
    ~View() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // Drains the ring into the analyser (also run by the 30 Hz timer).
    void updateSpectrum();

    const std::array<float, binCount>& levels() const { return analyser.levels(); }
    int getSelectedNode() const { return selectedNode; }
    juce::Point<float> nodePosition (int node) const;
    // The gain in dB that a curve shows at a frequency, from the current parameters and meters.
    float curveGainAt (int curve, float frequency) const;
    // The help line under the plot: what dragging, the wheel and double-clicks do here.
    juce::String helpLine() const;

private:
    struct Plot; // the plot's geometry for the current size and sample rate

    // What the curves are computed from, read once per paint.
    struct CurveInputs
    {
        std::array<float, veksuite::maxParameters> values {};
        float bandGains[4] {};
        bool bypassed = false;
    };
    CurveInputs readCurveInputs() const;
    float curveGainDb (const CurveInputs& inputs, int curve, float frequency, double sampleRate) const;

    void timerCallback() override;
    Plot plot() const;
    float value (int row) const;
    int hitTest (juce::Point<float> position) const;
    void endGestures();
    void openGesture (int row);
    void write (int row, float plainValue);

    void paintGrid (juce::Graphics& g, const Plot& plot) const;
    void paintSpectrum (juce::Graphics& g, const Plot& plot) const;
    void paintCurves (juce::Graphics& g, const Plot& plot) const;
    void paintNodes (juce::Graphics& g) const;
    void paintTexts (juce::Graphics& g) const;

    const int productId;
    const veksuite::ProductDescriptor descriptor;
    juce::AudioProcessorValueTreeState* parameters;
    SpectrumRing spectrumFifo;
    std::atomic<double>* analyserSampleRate;
    std::array<std::atomic<float>, 4>* bandMeters;
    Analyser analyser;
    std::vector<EqNode> nodes;
    int selectedNode = -1;
    std::vector<int> openGestures;
    std::array<std::atomic<float>*, veksuite::maxParameters> rowValues {};
    std::atomic<float>* bypassValue = nullptr;
};

} // namespace vekspectrum
