/*
 * Draws an equaliser's analysis plot and turns mouse input into parameter edits. A 30 Hz timer
 * drains the Processor's spectrum ring into the Analyser and repaints. Each paint rebuilds the
 * Plot geometry from the current size and analyser sample rate, then layers the grid, the filled
 * spectrum, the response curves from EqResponse, the nodes and the text. The mouse handlers map
 * positions back to row values through the same Plot mapping, open a host change gesture for each
 * row they touch and write clamped plain values. Those gestures close on mouse-up, on the next
 * press or in the destructor.
 */
#include "View.h"

#include "plugin/Processor.h"

#include <algorithm>
#include <cmath>

namespace vekspectrum
{

namespace
{
const juce::Colour textColour (0xffd5e1e5);
const juce::Colour scaleColour (0xffb0bec5);
const juce::Colour gold (0xffefc478);
const juce::Colour teal (0xff82d9cf);

// The plot's left and top margins in pixels. plot() takes 84 off the width, leaving a 42-pixel
// right margin, and puts the bottom 32 pixels above the component's bottom edge.
constexpr float left = 42.0f, top = 28.0f;
} // namespace

struct View::Plot
{
    float width, bottom, height; // P, plot bottom, Hp
    double sampleRate;
    float topFrequency;          // F

    // Maps a pixel column to a log-spaced frequency, with column 0 at 20 Hz and the last column at
    // topFrequency. With topFrequency at 20000 and a width of 600, column 300 is about 632 Hz.
    float frequencyOfColumn (int column) const
    {
        return 20.0f * std::pow (topFrequency / 20.0f, (float) column / width);
    }
    float xOf (float frequency) const
    {
        // xOf inverts frequencyOfColumn. The clamp keeps a node whose frequency is out of range
        // pinned to a plot edge instead of drawing it outside.
        const float clamped = juce::jlimit (20.0f, topFrequency, frequency);
        return left + width * std::log (clamped / 20.0f) / std::log (topFrequency / 20.0f);
    }
    // Spectrum levels span -96 dB at the bottom to 0 dB at the top, so -48 dB lands at mid-height.
    float yOfLevel (float db) const { return bottom - height * juce::jlimit (0.0f, 1.0f, (db + 96.0f) / 96.0f); }
    // Gains span plus or minus 24 dB, with 0 dB at mid-height. For example, +12 dB sits a quarter
    // of the height below the top.
    float yOfGain (float db) const { return top + height * (0.5f - juce::jlimit (-24.0f, 24.0f, db) / 48.0f); }
};

// Copies the descriptor but keeps pointers to the Processor's parameters, ring, sample rate and
// meters, so the Processor has to outlive this View.
View::View (Processor& processor)
    : productId (processor.productId),
      descriptor (processor.descriptor),
      parameters (&processor.parameters),
      spectrumFifo { processor.spectrumFifo.data(), &processor.spectrumWriteCount, &processor.spectrumReadCount },
      analyserSampleRate (&processor.analyserSampleRate),
      bandMeters (&processor.bandMeters),
      nodes (nodesFor (productId))
{
    // Caches each row's raw atomic once, so value() reads it with no lookup by id.
    for (int row = 0; row < descriptor.count; ++row)
        rowValues[(size_t) row] = parameters->getRawParameterValue (descriptor.specs[row].id);
    bypassValue = parameters->getRawParameterValue ("bypass");
    setName ("Interactive spectrum EQ");
    // Analyses whatever the ring already holds, so the first paint has levels.
    updateSpectrum();
    startTimerHz (30);
}

View::~View()
{
    // The timer stops first so no callback runs during destruction. Then any open gestures are
    // ended, so the host never sees a begin without an end.
    stopTimer();
    endGestures();
}

void View::timerCallback()
{
    updateSpectrum();
    repaint();
}

void View::updateSpectrum()
{
    analyser.update (spectrumFifo);
}

View::Plot View::plot() const
{
    const double fs = analyserSampleRate->load();
    // The top of the plot is 20 kHz, or 0.45 fs where that is lower. At 32 kHz it becomes 14.4
    // kHz.
    const float topFrequency = 0.45 * fs < 20000.0 ? (float) (0.45 * fs) : 20000.0f;
    // The values follow Plot's field order: width, bottom, height, sample rate and top frequency.
    return { (float) (getWidth() - 84), (float) (getHeight() - 32), (float) (getHeight() - 60), fs, topFrequency };
}

float View::value (int row) const
{
    return rowValues[(size_t) row]->load();
}

juce::Point<float> View::nodePosition (int index) const
{
    const auto geometry = plot();
    const auto& node = nodes[(size_t) index];
    // Positions come from the live row values, so moves made by host automation show up too.
    const float frequency = node.frequencyRow >= 0 ? value (node.frequencyRow) * node.frequencyScale : node.frequencyHz;
    const float gainDb = node.gainRow >= 0 ? value (node.gainRow) * node.gainScale : 0.0f;
    // Janus's side nodes sit a little lower than its mid nodes.
    const float offset = productId == 18 && index >= 2 ? 7.0f : 0.0f;
    return { geometry.xOf (frequency), geometry.yOfGain (gainDb) + offset };
}

int View::hitTest (juce::Point<float> position) const
{
    int nearest = -1;
    // A press must land within 24 pixels of a node. The strictly nearest node wins, and a tie
    // keeps the lower index.
    float nearestDistance = 24.0f;
    for (int index = 0; index < (int) nodes.size(); ++index)
    {
        const float distance = nodePosition (index).getDistanceFrom (position);
        if (distance < nearestDistance)
            nearest = index, nearestDistance = distance;
    }
    return nearest;
}

void View::endGestures()
{
    // Ends every gesture opened through openGesture, then forgets them all.
    for (int row : openGestures)
        parameters->getParameter (descriptor.specs[row].id)->endChangeGesture();
    openGestures.clear();
}

void View::openGesture (int row)
{
    // Negative rows (node fields that are not used) and rows that already have an open gesture are
    // skipped, so each row gets exactly one begin and one end.
    if (row < 0 || std::find (openGestures.begin(), openGestures.end(), row) != openGestures.end())
        return;
    parameters->getParameter (descriptor.specs[row].id)->beginChangeGesture();
    openGestures.push_back (row);
}

void View::write (int row, float plainValue)
{
    const auto& rowSpec = descriptor.specs[row];
    auto* parameter = parameters->getParameter (rowSpec.id);
    // The plain value is clamped to the row's descriptor range before it is normalised, so
    // dragging past a limit writes the limit.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (rowSpec.minimum, rowSpec.maximum, plainValue)));
}

void View::mouseDown (const juce::MouseEvent& event)
{
    // Gestures left open from an earlier interaction are ended first. A press away from every node
    // leaves selectedNode at -1.
    endGestures();
    selectedNode = hitTest (event.position);
    if (selectedNode >= 0)
    {
        // Only the gain and frequency rows get a gesture on press; the Q row is changed through
        // the wheel.
        openGesture (nodes[(size_t) selectedNode].gainRow);
        openGesture (nodes[(size_t) selectedNode].frequencyRow);
    }
    repaint();
}

void View::mouseDrag (const juce::MouseEvent& event)
{
    if (selectedNode < 0)
        return;
    const auto geometry = plot();
    const auto& node = nodes[(size_t) selectedNode];
    if (node.frequencyRow >= 0)
    {
        // The pointer's fraction of the plot width becomes a log frequency, and dividing by
        // frequencyScale gives the row value. For product 15's 540 Hz band, a pointer at 1080 Hz
        // writes 2 to the shared row.
        const float t = juce::jlimit (0.0f, 1.0f, (event.position.x - left) / geometry.width);
        write (node.frequencyRow, 20.0f * std::pow (geometry.topFrequency / 20.0f, t) / node.frequencyScale);
    }
    if (node.gainRow >= 0)
    {
        const float offset = productId == 18 && selectedNode >= 2 ? 7.0f : 0.0f;
        // The inverse of yOfGain, including the side-node offset. With a 400-pixel plot height, a
        // pointer 100 pixels above mid-height gives +12 dB, and a gainScale of -1 writes -12.
        write (node.gainRow, (top + 0.5f * geometry.height + offset - event.position.y) * 48.0f / geometry.height / node.gainScale);
    }
    repaint();
}

void View::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

void View::mouseDoubleClick (const juce::MouseEvent& event)
{
    const int hit = hitTest (event.position);
    if (hit < 0)
        return;
    endGestures();
    const auto& node = nodes[(size_t) hit];
    // Each row the node uses is reset to its descriptor default. The gestures stay open until
    // every row has been written, then close together.
    for (int row : { node.gainRow, node.frequencyRow, node.qRow })
    {
        if (row < 0)
            continue;
        openGesture (row);
        write (row, descriptor.specs[row].defaultValue);
    }
    endGestures();
    repaint();
}

void View::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    int target = hitTest (event.position);
    // With no node under the pointer, the wheel acts on the selected node.
    if (target < 0)
        target = selectedNode;
    if (target < 0 || nodes[(size_t) target].qRow < 0)
        return;
    const int qRow = nodes[(size_t) target].qRow;
    endGestures();
    openGesture (qRow);
    // Each wheel unit multiplies Q by 2 to the power deltaY, so a deltaY of 0.5 scales Q by about
    // 1.41. write then clamps the result to the row's range.
    write (qRow, value (qRow) * std::pow (2.0f, wheel.deltaY));
    endGestures();
    repaint();
}

void View::paint (juce::Graphics& g)
{
    const auto geometry = plot();
    g.setColour (juce::Colour (0xff0d151b));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    // The order matters: the spectrum fills beneath the curves, and the nodes and text are drawn
    // over everything.
    paintGrid (g, geometry);
    paintSpectrum (g, geometry);
    paintCurves (g, geometry);
    paintNodes (g);
    paintTexts (g);
}

void View::paintGrid (juce::Graphics& g, const Plot& geometry) const
{
    g.setFont (juce::Font (11.0f));
    for (int frequency : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
    {
        // Gridlines above the top frequency are skipped, because xOf would pile them up on the
        // right edge.
        if ((float) frequency > geometry.topFrequency)
            continue;
        const int x = (int) geometry.xOf ((float) frequency);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawVerticalLine (x, top, geometry.bottom);
        g.setColour (scaleColour);
        // Labels from 1000 up use whole kilohertz, so 2000 reads 2k.
        const auto label = frequency < 1000 ? juce::String (frequency) : juce::String (frequency / 1000) + "k";
        g.drawText (label, juce::Rectangle<int> (x - 18, (int) geometry.bottom + 3, 36, 16), juce::Justification::centred);
    }

    for (int gainDb = -24; gainDb <= 24; gainDb += 12)
    {
        // The same mapping as yOfGain, without the clamp, giving lines at -24, -12, 0, 12 and 24
        // dB.
        const int y = (int) (top + geometry.height * (0.5f - (float) gainDb / 48.0f));
        g.setColour (juce::Colours::white.withAlpha (gainDb == 0 ? 0.25f : 0.08f));
        g.drawHorizontalLine (y, left, left + geometry.width);
        g.setColour (scaleColour);
        g.drawText (juce::String (gainDb), juce::Rectangle<int> (0, y - 7, 37, 14), juce::Justification::centredRight);
        // The right-hand scale labels the same lines in spectrum dB. 2 gain - 48 maps +24 to 0 and
        // -24 to -96, which matches yOfLevel's range.
        g.drawText (juce::String (2 * gainDb - 48), juce::Rectangle<int> (getWidth() - 38, y - 7, 35, 14), juce::Justification::centredLeft);
    }
}

void View::paintSpectrum (juce::Graphics& g, const Plot& geometry) const
{
    const auto& levels = analyser.levels();
    juce::Path spectrum;
    spectrum.startNewSubPath (left, geometry.bottom);
    for (int column = 0; (float) column <= geometry.width; ++column)
    {
        // One point per pixel column, taken from the bin at or below the column's frequency (bin =
        // f times 2048 / fs). The bin is kept between 1 and 1023, so the DC bin is never drawn. At
        // 48 kHz, 1 kHz gives bin 42.
        const int bin = juce::jlimit (1, binCount - 1, (int) (geometry.frequencyOfColumn (column) * (float) fftSize / (float) geometry.sampleRate));
        spectrum.lineTo (left + (float) column, geometry.yOfLevel (levels[(size_t) bin]));
    }
    // Dropping back to the bottom edge and closing the path lets the area under the spectrum fill.
    spectrum.lineTo (left + geometry.width, geometry.bottom);
    spectrum.closeSubPath();
    g.setColour (juce::Colour (0xff69aab5).withAlpha (0.28f));
    g.fillPath (spectrum);
}

View::CurveInputs View::readCurveInputs() const
{
    CurveInputs inputs;
    // All rows and meters are read once, so every point of every curve in one paint uses the same
    // snapshot.
    for (int row = 0; row < descriptor.count; ++row)
        inputs.values[(size_t) row] = value (row);
    for (int band = 0; band < 4; ++band)
        inputs.bandGains[band] = (*bandMeters)[(size_t) band].load();
    inputs.bypassed = bypassValue->load() > 0.5f;
    return inputs;
}

float View::curveGainDb (const CurveInputs& inputs, int curve, float frequency, double sampleRate) const
{
    // When bypassed, every curve is a flat 0 dB line.
    if (inputs.bypassed)
        return 0.0f;
    const double magnitude = std::abs (responseAt (productId, inputs.values.data(), frequency, sampleRate,
                                                   productId == 17 && curve == 1 ? inputs.bandGains : nullptr, curve));
    // Converts magnitude to dB and clamps it to plus or minus 24. Magnitudes at or below 1e-8 go
    // straight to -24, which avoids taking log10 of zero.
    return magnitude > 1e-8 ? juce::jlimit (-24.0f, 24.0f, (float) (20.0 * std::log10 (magnitude))) : -24.0f;
}

float View::curveGainAt (int curve, float frequency) const
{
    // Takes a fresh snapshot on each call, unlike paintCurves, which reads once per paint.
    return curveGainDb (readCurveInputs(), curve, frequency, analyserSampleRate->load());
}

void View::paintCurves (juce::Graphics& g, const Plot& geometry) const
{
    const auto inputs = readCurveInputs();
    for (int curve = 0; curve < curveCount (productId); ++curve)
    {
        juce::Path path;
        // Curves are sampled every second column, half the spectrum's resolution, and the path
        // joins the samples.
        for (int column = 0; (float) column <= geometry.width; column += 2)
        {
            const juce::Point<float> point (left + (float) column,
                                            geometry.yOfGain (curveGainDb (inputs, curve, geometry.frequencyOfColumn (column), geometry.sampleRate)));
            if (column == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (curve == 0 ? gold : teal);
        g.strokePath (path, juce::PathStrokeType (curve == 0 ? 2.0f : 2.5f));
    }
}

void View::paintNodes (juce::Graphics& g) const
{
    g.setFont (juce::Font (10.0f));
    for (int index = 0; index < (int) nodes.size(); ++index)
    {
        const auto centre = nodePosition (index);
        float hue = 0.09f + 0.155f * (float) index;
        // Hues step by 0.155 per node and wrap into 0 to 1. Node 6 gets 0.09 + 0.93 = 1.02, which
        // wraps to 0.02.
        hue -= std::floor (hue);
        g.setColour (juce::Colour::fromHSV (hue, 0.65f, 0.98f, 1.0f));
        g.fillEllipse (centre.x - 7.0f, centre.y - 7.0f, 14.0f, 14.0f);
        if (index == selectedNode)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (centre.x - 10.0f, centre.y - 10.0f, 20.0f, 20.0f, 1.5f);
        }
        g.setColour (juce::Colours::black);
        // Node labels count from 1 to match the help text's band numbers.
        g.drawText (juce::String (index + 1), juce::Rectangle<int> ((int) centre.x - 7, (int) centre.y - 7, 14, 14), juce::Justification::centred);
    }
}

void View::paintTexts (juce::Graphics& g) const
{
    g.setColour (textColour);
    g.setFont (juce::Font (11.0f));
    const char* title = productId == 17   ? "DYNAMIC EQ  /  gold: range  |  teal: active response"
                        : productId == 18 ? "MID / SIDE EQ  /  gold: mid  |  teal: side"
                                          : "SPECTRUM EQ  /  gold: filter response";
    g.drawText (title, juce::Rectangle<int> (14, 5, getWidth() - 28, 18), juce::Justification::centredLeft);

    g.drawText (helpLine(), juce::Rectangle<int> (12, getHeight() - 19, getWidth() - 24, 16), juce::Justification::centredLeft);
}

// What the mouse does here, said only for what this product's nodes can do.
juce::String View::helpLine() const
{
    // Frequency and Q are shared across bands for products 15 and 17, so they get their own text.
    // Product 17's vertical drag edits range rows.
    if (productId == 17 || productId == 15)
        return juce::String ("Frequency and Q are linked across bands  |  vertical drag: individual ") + (productId == 17 ? "range" : "gain") + "  |  FFT: output";

    const bool anyFrequency = std::any_of (nodes.begin(), nodes.end(), [] (const auto& node) { return node.frequencyRow >= 0; });
    const bool anyQ = std::any_of (nodes.begin(), nodes.end(), [] (const auto& node) { return node.qRow >= 0; });
    // The generic text mentions frequency and the wheel only when some node has those rows.
    // Product 16 has neither, so it offers only gain dragging and double-click reset.
    return juce::String ("Drag nodes: gain") + (anyFrequency ? " / frequency" : "") + "  |  " + (anyQ ? "wheel: Q  |  " : "")
         + "double-click: reset   |   FFT: stereo output, dBFS";
}

} // namespace vekspectrum
