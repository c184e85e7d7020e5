/*
 * Tests the vekspectrum analyser and View. The Analyser's power spectrum is checked against a
 * direct DFT, along with its level fall and floor, and its draining of a stereo ring through
 * free-running 32-bit written/read counters. The View is tested against a Processor: it drains the
 * Processor's ring, its gold and teal EQ curves are compared with measured engine response, band
 * meters and spot values, and its mouse, wheel and double-click edits are checked for parameter
 * values and paired host gestures. A local Ring stands in for the Processor's ring when driving
 * the Analyser alone.
 */
#include "engines/dynamics/DynamicsEngine.h"
#include "plugin/Processor.h"
#include "spectrum/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace vekspectrum;

namespace
{
constexpr double pi = 3.14159265358979323846;

// The analysis as defined, computed directly: Hann window, a 2048-point DFT per channel in double
// precision, |X|^2 summed over both channels and scaled by 2^-19.
std::vector<double> directPower (const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<double> power (binCount, 0.0);
    for (const auto* channel : { &left, &right })
        for (int k = 0; k < binCount; ++k)
        {
            std::complex<double> sum = 0.0;
            for (int n = 0; n < fftSize; ++n)
            {
                // Symmetric Hann over fftSize-1, so both ends of the window are zero.
                const double w = 0.5 - 0.5 * std::cos (2.0 * pi * n / (fftSize - 1));
                sum += w * (*channel)[(size_t) n] * std::polar (1.0, -2.0 * pi * k * n / fftSize);
            }
            // The 2^-19 scale puts a full-scale sine on a bin at 0 dB. The window sums to about
            // 1024, so the peak bin's magnitude is about 512 and |X|^2 about 262144 per channel;
            // two equal channels give 524288, which divides out to 1.
            power[(size_t) k] += std::norm (sum) / 524288.0;
        }
    return power;
}

// A stand-alone ring like the Processor's, for driving the analyser directly.
struct Ring
{
    // written and read count frames without bound. The slot is the count modulo ringFrames, and
    // their difference is the backlog even after either wraps.
    std::vector<std::array<float, 2>> frames = std::vector<std::array<float, 2>> (ringFrames);
    std::atomic<std::uint32_t> written { 0 }, read { 0 };
    // The view hands out pointers to these counters, so the analyser's update advances read here.
    SpectrumRing view() { return { frames.data(), &written, &read }; }

    void push (float left, float right)
    {
        // push never looks at read; a full ring overwrites its oldest frames.
        frames[written % ringFrames] = { left, right };
        ++written;
    }
};
} // namespace

TEST (Analyser, TransformMatchesADirectDft)
{
    Analyser analyser;
    // A fixed seed keeps the noise, and so any failing bin, reproducible.
    juce::Random random (3);
    struct Signal
    {
        const char* name;
        std::function<float (int)> left, right;
    };
    // Covers a sine exactly on bin 64, an off-bin sine on one channel with a different on-bin
    // cosine on the other, and noise. The noise lambdas draw from one generator, left then right
    // for each n.
    const Signal signals[] = {
        { "bin-centred sine", [] (int n) { return (float) std::sin (2.0 * pi * 64 * n / fftSize); }, [] (int n) { return (float) std::sin (2.0 * pi * 64 * n / fftSize); } },
        { "different channels", [] (int n) { return 0.5f * (float) std::sin (2.0 * pi * 100.37 * n / fftSize); }, [] (int n) { return 0.25f * (float) std::cos (2.0 * pi * 517.0 * n / fftSize); } },
        { "noise", [&] (int) { return random.nextFloat() - 0.5f; }, [&] (int) { return random.nextFloat() - 0.5f; } },
    };
    for (const auto& signal : signals)
    {
        std::vector<float> left (fftSize), right (fftSize);
        for (int n = 0; n < fftSize; ++n)
            left[(size_t) n] = signal.left (n), right[(size_t) n] = signal.right (n);
        std::vector<float> power (binCount);
        analyser.powerOf (left.data(), right.data(), power.data());
        const auto expected = directPower (left, right);
        const double peak = *std::max_element (expected.begin(), expected.end());
        for (int k = 0; k < binCount; ++k)
            ASSERT_NEAR (power[(size_t) k], expected[(size_t) k], 1e-5 * peak + 1e-9) << signal.name << " bin " << k;
    }
}

TEST (Analyser, FullScaleSineReadsAbout0dBAndSilenceFalls)
{
    Analyser analyser;
    Ring ring;
    for (int n = 0; n < fftSize; ++n)
    {
        // 100 cycles per block puts the tone exactly on bin 100.
        const float sample = (float) std::sin (2.0 * pi * 100 * n / fftSize);
        ring.push (sample, sample);
    }
    // update returns how many whole blocks it took from the ring; one was written.
    EXPECT_EQ (analyser.update (ring.view()), 1);
    EXPECT_NEAR (analyser.levels()[100], 0.0f, 0.1f);
    // Bin 300 is far from the tone, so window leakage there is below -60 dB.
    EXPECT_LT (analyser.levels()[300], -60.0f);

    // A block of silence: the peak falls 4 dB towards -100.
    for (int n = 0; n < fftSize; ++n)
        ring.push (0.0f, 0.0f);
    const float before = analyser.levels()[100];
    analyser.update (ring.view());
    // Silence itself reads far below the old peak, so landing exactly 4 dB down shows the fall is
    // limited per processed block.
    EXPECT_FLOAT_EQ (analyser.levels()[100], before - 4.0f);

    // No new block: 1.5 dB per tick, down to the floor of -100.
    EXPECT_EQ (analyser.update (ring.view()), 0);
    // A tick with no block adds 1.5 dB of fall to the 4 dB already taken.
    EXPECT_FLOAT_EQ (analyser.levels()[100], before - 5.5f);
    // 100 further ticks could fall 150 dB, far more than needed, so reaching exactly -100 shows
    // the floor is held.
    for (int tick = 0; tick < 100; ++tick)
        analyser.update (ring.view());
    EXPECT_EQ (analyser.levels()[100], -100.0f);
}

TEST (Analyser, DrainsAtMostEightBlocksPerTickAndWrapsItsCounters)
{
    Analyser analyser;
    Ring ring;
    // After 5001 pushes written passes 2^32, well before the 20580 frames below are in.
    ring.written = ring.read = 0xFFFFFFFFu - 5000u; // the counters wrap past 2^32 during this test
    for (int n = 0; n < 10 * fftSize + 100; ++n)
        ring.push (0.1f, 0.1f);
    // Ten whole blocks wait but only eight are taken. The unsigned difference then shows two
    // blocks and 100 frames left.
    EXPECT_EQ (analyser.update (ring.view()), 8);
    EXPECT_EQ (ring.written - ring.read, (std::uint32_t) (2 * fftSize + 100));
    EXPECT_EQ (analyser.update (ring.view()), 2);
    EXPECT_EQ (ring.written - ring.read, 100u);
    // 100 frames are less than a block, so nothing is taken and they stay.
    EXPECT_EQ (analyser.update (ring.view()), 0);
}

TEST (Analyser, ViewDrainsTheProcessorsRing)
{
    Processor processor (17);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block) // 20480 frames: the ring keeps 16384
    {
        // Left carries a sine at 0.3 radians per sample, right is silent.
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 0.5f * (float) std::sin (0.3 * (block * 512 + i))), buffer.setSample (1, i, 0.0f);
        processor.processBlock (buffer, midi);
    }
    View view (processor); // its constructor drains eight blocks at once
    EXPECT_EQ (processor.spectrumReadCount.load(), 8u * 2048u);
    view.updateSpectrum();
    // The ring held exactly eight blocks and the constructor took them all, so this update finds
    // nothing new.
    EXPECT_EQ (processor.spectrumReadCount.load(), 16384u);
    // 0.3 radians per sample falls at bin 0.3/(2π)*2048, about 97.8, rounded to 98.
    EXPECT_GT (view.levels()[(size_t) std::lround (0.3 / (2 * pi) * fftSize)], -20.0f);
}

// The gold curve against what the engine's bells really do. A pilot tone at each band centre
// holds every band at its full Range (20 dB over a -60 dB threshold); the engine's steady-state
// gain at each measured frequency is the ratio of output to input there over one second.
TEST (EqCurves, TidewaterGoldCurveIsTheEnginesSteadyStateResponse)
{
    const double rate = 48000.0;
    // The first four values are the band Ranges that bandGain must reach below. All eight are
    // later set on the Processor in parameter row order.
    const float values[8] = { -9.0f, -4.0f, 7.5f, -12.0f, 1.0f, 1.7f, -60.0f, 100.0f };
    // Pilots at 0.1 drive the bands; probes at 0.01 only measure. Every frequency is a whole
    // number of Hz so each fits whole cycles in the one-second window.
    const std::vector<double> pilots { 120, 600, 2800, 9000 };
    const std::vector<double> probes { 60, 300, 1000, 4000, 15000 };

    veksuite::DynamicsEngine engine (17);
    engine.prepare (rate, 512);
    auto input = [&] (int n) {
        double sum = 0.0;
        for (double f : pilots)
            sum += 0.1 * std::sin (2.0 * pi * f * n / rate);
        for (double f : probes)
            sum += 0.01 * std::sin (2.0 * pi * f * n / rate + 1.0);
        return (float) sum;
    };

    // One second to settle, then one second measured.
    const int settle = 48000, window = 48000;
    std::vector<float> in (window), out (window);
    for (int n = 0; n < settle + window; ++n)
    {
        // The same sample goes to both channels, and process overwrites left and right with the
        // output.
        float left = input (n), right = left;
        engine.process (left, right, values);
        if (n >= settle)
            in[(size_t) (n - settle)] = input (n), out[(size_t) (n - settle)] = left;
    }
    for (int band = 0; band < 4; ++band)
        ASSERT_EQ (engine.bandGain (band), values[band]) << "band " << band << " not at its full range";

    Processor processor (17);
    for (int row = 0; row < 8; ++row)
    {
        auto* parameter = processor.parameters.getParameter (processor.descriptor.specs[row].id);
        // convertTo0to1 maps the plain value onto the normalized range the host setter takes.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[row]));
    }
    View view (processor);
    view.setSize (990, 240);

    // Single-bin DFT at exactly f over the window. With integer frequencies over 48000 samples the
    // other tones add nothing, and the phase term cancels in the out/in ratio.
    auto amplitudeAt = [&] (const std::vector<float>& signal, double f) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < window; ++n)
            sum += (double) signal[(size_t) n] * std::polar (1.0, -2.0 * pi * f * (n + settle) / rate);
        return std::abs (sum);
    };
    for (const auto& frequencies : { pilots, probes })
        for (double f : frequencies)
        {
            const double measuredDb = 20.0 * std::log10 (amplitudeAt (out, f) / amplitudeAt (in, f));
            EXPECT_NEAR (view.curveGainAt (0, (float) f), measuredDb, 0.05) << f << " Hz";
        }
}

TEST (EqCurves, TealFollowsBandMetersAndBypassFlattens)
{
    Processor processor (17);
    View view (processor);
    view.setSize (990, 240);
    // Meter values in dB for bands 1 to 4, read by the teal curve (index 1).
    const float meters[4] = { -9.0f, 0.0f, 0.0f, 4.0f };
    for (int band = 0; band < 4; ++band)
        processor.bandMeters[(size_t) band] = meters[band];

    // The bells' centres lie far apart, so at a centre the other bands barely act.
    EXPECT_NEAR (view.curveGainAt (1, 120.0f), -9.0f, 0.3f);
    EXPECT_NEAR (view.curveGainAt (1, 9000.0f), 4.0f, 0.3f);
    EXPECT_NEAR (view.curveGainAt (1, 1400.0f), 0.0f, 0.3f);
    // Gold draws the Ranges: with only the second band's at -6 dB, a bell at its centre.
    for (const char* id : { "range1", "range3", "range4" })
        processor.parameters.getParameter (id)->setValueNotifyingHost (0.5f);
    EXPECT_NEAR (view.curveGainAt (0, 600.0f), -6.0f, 1e-3f);

    // Silent input: meters at 0 dB, the teal curve flat.
    for (auto& meter : processor.bandMeters)
        meter = 0.0f;
    for (float f : { 50.0f, 120.0f, 2800.0f, 12000.0f })
        EXPECT_NEAR (view.curveGainAt (1, f), 0.0f, 1e-5f);

    // Bypass makes both curves exactly flat.
    processor.getBypassParameter()->setValueNotifyingHost (1.0f);
    for (float f : { 120.0f, 600.0f })
    {
        EXPECT_EQ (view.curveGainAt (0, f), 0.0f);
        EXPECT_EQ (view.curveGainAt (1, f), 0.0f);
    }
}

TEST (EqCurves, OpalMosaicAndJanusSpotValues)
{
    auto set = [] (Processor& processor, const char* id, float plain) {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };

    Processor opal (12);
    set (opal, "mid_gain", 6.0f); // a bell's gain at its centre is its gain
    View opalView (opal);
    EXPECT_NEAR (opalView.curveGainAt (0, 1000.0f), 6.0f, 0.05f);
    set (opal, "mix", 50.0f); // half wet: |0.5 + 0.5 * 10^(6/20)|
    EXPECT_NEAR (opalView.curveGainAt (0, 1000.0f), 20.0f * std::log10 (0.5f + 0.5f * std::pow (10.0f, 0.3f)), 0.05f);

    Processor mosaic (16);
    set (mosaic, "gain1", 12.0f);
    set (mosaic, "master", -6.0f);
    View mosaicView (mosaic);
    // At 31 Hz gain1 adds its 12 dB to the master's -6; at 3000 Hz only the master remains.
    EXPECT_NEAR (mosaicView.curveGainAt (0, 31.0f), 6.0f, 0.1f);
    EXPECT_NEAR (mosaicView.curveGainAt (0, 3000.0f), -6.0f, 0.01f);

    Processor janus (18);
    set (janus, "mid_low", 6.0f); // a low shelf's gain well below its corner is its gain
    set (janus, "side_high", -9.0f);
    View janusView (janus);
    EXPECT_NEAR (janusView.curveGainAt (0, 20.0f), 6.0f, 0.05f);
    // Index 1 is the side curve; the mid low shelf leaves it at 0 dB.
    EXPECT_NEAR (janusView.curveGainAt (1, 20.0f), 0.0f, 0.05f);
    EXPECT_NEAR (janusView.curveGainAt (1, 20000.0f), -9.0f, 0.1f);
}

// Synthetic mouse events on a View, with the host's gestures recorded by a listener.
class ViewMouse : public ::testing::Test, public juce::AudioProcessorListener
{
protected:
    std::unique_ptr<Processor> processor;
    std::unique_ptr<View> view;
    juce::StringArray gestures;

    // The listener is added before the View exists, so any gesture the View begins is recorded.
    void open (int productId)
    {
        processor = std::make_unique<Processor> (productId);
        processor->addListener (this);
        view = std::make_unique<View> (*processor);
        view->setSize (990, 240);
    }
    // The view goes first so gestures its destructor ends are recorded before the checks. The
    // listener is removed while the processor still lives.
    void TearDown() override
    {
        view.reset();
        processor->removeListener (this);
        // Every begin has exactly one end, whatever happened.
        for (int index = 0; index < processor->getParameters().size(); ++index)
            EXPECT_EQ (gestures.indexOf ("begin " + juce::String (index)) >= 0, gestures.indexOf ("end " + juce::String (index)) >= 0);
        int open = 0;
        for (const auto& g : gestures)
            open += g.startsWith ("begin") ? 1 : -1;
        EXPECT_EQ (open, 0);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestures.add ("end " + juce::String (index)); }

    juce::MouseEvent event (juce::Point<float> position, int clicks = 1)
    {
        // The view is both event and originator component, and the mouse-down position equals the
        // current one.
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, view.get(), view.get(),
                 juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), clicks, false };
    }
    void press (juce::Point<float> at) { view->mouseDown (event (at)); }
    void drag (juce::Point<float> to) { view->mouseDrag (event (to)); }
    void release (juce::Point<float> at) { view->mouseUp (event (at)); }
    void wheel (juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        view->mouseWheelMove (event (at), details);
    }
    // The plain, unnormalized value of a parameter.
    float raw (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }
    // The x of a frequency on the 990-wide plot at 48 kHz (20 Hz .. 20 kHz over 906 units).
    static float xOf (float frequency) { return 42.0f + 906.0f * std::log (frequency / 20.0f) / std::log (1000.0f); }
};

TEST_F (ViewMouse, DraggingTidewaterNode2ScalesAllBandsAndClamps)
{
    open (17);
    press (view->nodePosition (1));
    EXPECT_EQ (view->getSelectedNode(), 1);
    drag ({ xOf (1200.0f), view->nodePosition (1).y });
    // Node index 1's centre is 600 Hz at scale 1, so dragging it to 1200 Hz means scale 2.
    EXPECT_NEAR (raw ("frequency"), 2.0f, 0.002f);
    // Scale moves every band: node 0's 120 Hz centre doubles to 240 Hz.
    EXPECT_NEAR (view->nodePosition (0).x, xOf (240.0f), 0.5f);
    drag ({ xOf (5000.0f), view->nodePosition (1).y });
    // 5000 Hz would ask for a scale above 8; it is held at 2.
    EXPECT_EQ (raw ("frequency"), 2.0f);
    release (view->nodePosition (1));
    EXPECT_EQ (view->getSelectedNode(), 1);
    // A node drag opens two gestures, parameters 1 and 4, and release closes both.
    EXPECT_EQ (gestures.joinIntoString (","), "begin 1,begin 4,end 1,end 4");
}

TEST_F (ViewMouse, VerticalDragSetsTheBandsRange)
{
    open (17);
    press (view->nodePosition (2));
    const float gainToY = 180.0f / 48.0f; // Hp / 48 units per dB
    // 28 + 90 is the 0 dB line at mid-height of the plot; 12 dB above it asks for a Range of 12.
    drag ({ view->nodePosition (2).x, 28.0f + 90.0f - 12.0f * gainToY });
    EXPECT_NEAR (raw ("range3"), 12.0f, 0.01f);
    // The bottom row asks for less than the Range allows, so it holds at -18.
    drag ({ view->nodePosition (2).x, 239.0f });
    EXPECT_EQ (raw ("range3"), -18.0f);
    release ({});
}

TEST_F (ViewMouse, WheelScalesQWithinItsRange)
{
    open (17);
    const auto node3 = view->nodePosition (2);
    // One notch doubles Q from 1 to 2.
    wheel (node3, 1.0f);
    EXPECT_NEAR (raw ("q"), 2.0f, 0.001f);
    for (int notch = 0; notch < 5; ++notch)
        wheel (node3, 1.0f);
    // Five more notches would pass 5, where Q is held.
    EXPECT_EQ (raw ("q"), 5.0f);
    for (int notch = 0; notch < 8; ++notch)
        wheel (node3, -1.0f);
    // Eight notches down halve Q to about 0.02, which is held at 0.4.
    EXPECT_NEAR (raw ("q"), 0.4f, 1e-6f);
    // 14 wheel events, each one begin and one end.
    EXPECT_EQ (gestures.size(), 28);
}

TEST_F (ViewMouse, DoubleClickResetsRangeScaleAndQ)
{
    open (17);
    for (const char* id : { "range2", "frequency", "q", "range1" })
        processor->parameters.getParameter (id)->setValueNotifyingHost (0.9f);
    // The double-click on node index 1 resets its Range, the shared scale and Q.
    view->mouseDoubleClick (event (view->nodePosition (1), 2));
    EXPECT_NEAR (raw ("range2"), -6.0f, 1e-4f);
    EXPECT_NEAR (raw ("frequency"), 1.0f, 1e-4f);
    EXPECT_NEAR (raw ("q"), 1.0f, 1e-4f);
    EXPECT_GT (raw ("range1"), 10.0f); // another band's Range stays
}

TEST_F (ViewMouse, PressingBesideEveryNodeDeselectsAndDragsNothing)
{
    open (17);
    press (view->nodePosition (0));
    drag (view->nodePosition (0) + juce::Point<float> (0.0f, -20.0f));
    const auto before = raw ("range1");
    // A press away from every node ends the open gestures of the previous press, which had no
    // release.
    press ({ 500.0f, 30.0f });
    EXPECT_EQ (view->getSelectedNode(), -1);
    drag ({ 100.0f, 200.0f });
    EXPECT_EQ (raw ("range1"), before);
    // The later drag began nothing, so only the first press's pair is recorded.
    EXPECT_EQ (gestures.joinIntoString (","), "begin 0,begin 4,end 0,end 4");
}

TEST_F (ViewMouse, OpalHpfIgnoresVerticalDrags)
{
    open (12);
    const auto hpf = view->nodePosition (0);
    press (hpf);
    drag ({ hpf.x, hpf.y - 60.0f });
    // The hpf node moved only vertically, so its frequency stays at 20 and "low" is untouched.
    EXPECT_NEAR (raw ("hpf"), 20.0f, 0.05f); // frequency follows x, which did not move
    EXPECT_EQ (raw ("low"), 0.0f);
    release (hpf);
}

// The help line names only what the product's nodes can do.
TEST (ViewHelp, HelpLineSaysWhatTheNodesDo)
{
    // Product ids with the exact help text each must show.
    const std::pair<int, const char*> cases[] = {
        { 16, "Drag nodes: gain  |  double-click: reset   |   FFT: stereo output, dBFS" },
        { 11, "Drag nodes: gain / frequency  |  wheel: Q  |  double-click: reset   |   FFT: stereo output, dBFS" },
        { 15, "Frequency and Q are linked across bands  |  vertical drag: individual gain  |  FFT: output" },
    };
    for (const auto& [productId, expected] : cases)
    {
        Processor processor (productId);
        vekspectrum::View view (processor);
        EXPECT_EQ (view.helpLine(), juce::String (expected)) << productId;
    }
}

TEST_F (ViewMouse, MosaicNodesIgnoreHorizontalDrags)
{
    open (16);
    const auto node = view->nodePosition (5);
    press (node);
    drag ({ node.x + 120.0f, node.y });
    // A horizontal drag on a Mosaic node changes neither gain6 nor the node's x.
    EXPECT_NEAR (raw ("gain6"), 0.0f, 0.01f);
    EXPECT_EQ (view->nodePosition (5).x, node.x);
    release (node);
}

TEST_F (ViewMouse, JanusSideNodesSitSevenUnitsLower)
{
    open (18);
    // The side node (index 2) shares the mid node's x and sits 7 units lower.
    EXPECT_FLOAT_EQ (view->nodePosition (2).y, view->nodePosition (0).y + 7.0f);
    EXPECT_FLOAT_EQ (view->nodePosition (2).x, view->nodePosition (0).x);
    // The hit test uses the shifted position: a press there takes the side node, not the mid one.
    press (view->nodePosition (2) + juce::Point<float> (0.0f, 2.0f));
    EXPECT_EQ (view->getSelectedNode(), 2);
    release ({});
}

TEST_F (ViewMouse, DestroyingTheViewMidDragEndsItsGestures)
{
    open (17);
    press (view->nodePosition (3));
    drag (view->nodePosition (3) + juce::Point<float> (10.0f, 10.0f));
    // Destroying the view mid-drag, with no release, must still close both gestures.
    view.reset();
    EXPECT_EQ (gestures.joinIntoString (","), "begin 3,begin 4,end 3,end 4");
}
