/*
 * Reference model of the drive products, one instance per product and sample rate, fed one stereo
 * frame at a time through process. Each frame advances the clock t. For ids 21 and 23 it first
 * passes through a modulated delay line. Then each channel goes through the product's chain (tone
 * shaping, the four-step interpolated drive curve and low-pass filters) and a DC blocker, and
 * finally the Output gain and Mix from the last two rows are applied. All filter memories are
 * per-channel fields kept between calls, so frames must arrive in order from a fresh instance.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// A direct double-precision transcription of the drive products' formulas (curves, oversampled
// drive stage, filters, tape read, DC blocker, Output and Mix) with the standard library's
// functions: the reference the Colour engine's products are measured against. Parameters are
// taken as given (already within their rows' ranges); no flushing, no guards.
class ColourDriveModel
{
public:
    // Ids 21 and 23 get a fixed latency of 4 ms (192 samples at 48 kHz) and a tape buffer per
    // channel of 120 ms plus 4 samples (5764 at 48 kHz).
    ColourDriveModel (int productId, const float* values, int rowCount, double sampleRate)
        : id (productId), fs (sampleRate), count (rowCount)
    {
        for (int row = 0; row < count; ++row)
            p[row] = values[row];
        latency = (id == 21 || id == 23) ? static_cast<int> (0.004 * fs) : 0;
        for (auto& buffer : tape)
            buffer.assign (static_cast<std::size_t> (0.12 * fs) + 4, 0.0);
    }

    void process (double& left, double& right)
    {
        t += 1.0 / fs;
        // Subtracting 1000 s leaves both modulation sines in phase, since 0.8 Hz and 7.3 Hz both
        // complete whole cycles in 1000 s.
        if (t > 1000.0)
            t -= 1000.0;
        double x[2] = { left, right }, dry[2] = { left, right };

        if (id == 21 || id == 23)
        {
            // For 23 the depth scales with row 1: p[1] = 0.2 and p[3] = 1 give 0.5.
            const double depth = id == 21 ? p[3] : (0.3 + p[1]) * p[3];
            // The delay in samples swings around the fixed latency; at 48 kHz, depth 1 moves it by
            // up to 48 × 1.15 ≈ 55 samples either side of 192.
            const double delay = latency + 0.001 * fs * depth * (std::sin (2 * pi * 0.8 * t) + 0.15 * std::sin (2 * pi * 7.3 * t));
            const auto n = static_cast<int> (tape[0].size());
            for (int c = 0; c < 2; ++c)
            {
                tape[c][(std::size_t) index] = x[c];
                // The dry signal is read latency samples back, so dry and wet stay time-aligned
                // when mixed.
                dry[c] = tape[c][(std::size_t) ((index - latency + n) % n)];
                double d = index - delay;
                // Wraps a negative read position into the ring: index 10 with delay 200.3 gives d
                // = n - 190.3.
                while (d < 0)
                    d += n;
                const int i = static_cast<int> (std::floor (d));
                x[c] = tape[c][(std::size_t) (i % n)] + (d - i) * (tape[c][(std::size_t) ((i + 1) % n)] - tape[c][(std::size_t) (i % n)]);
            }
            // index advances once per frame, after both channels, so left and right share one
            // write position.
            index = (index + 1) % n;
        }

        double wet[2];
        for (int c = 0; c < 2; ++c)
            wet[c] = dcBlock (c, chain (c, x[c]));

        // With m = 1 only wet × g is heard, and with m = 0 only dry.
        const double g = std::pow (10.0, p[count - 2] / 20.0), m = p[count - 1];
        left = (wet[0] * g - dry[0]) * m + dry[0];
        right = (wet[1] * g - dry[1]) * m + dry[1];
    }

    // The drive curve of the product, evaluated directly.
    double curve (double u) const
    {
        const double G = db (p[0]);
        switch (id)
        {
            // Subtracting the tanh of the bias makes the curve give 0 for u = 0; cases 24 and 28
            // do the same.
            case 21: return (std::tanh (G * u + 0.2 * p[2]) - std::tanh (0.2 * p[2])) / std::sqrt (G);
            case 22: return std::tanh (G * u * p[3]) / (p[3] * std::sqrt (G));
            case 23: return std::tanh (G * u * (1 + p[1])) / std::sqrt (G);
            case 24: return (std::tanh (G * u + p[1]) - std::tanh (p[1])) / std::sqrt (G);
            case 26: return std::atan (db (p[2]) * u) / std::sqrt (db (p[2]));
            case 27:
            {
                const double d = G * u;
                // Positive inputs saturate towards 1 and negative ones towards -p[1], whose value
                // also sets the negative knee.
                return (d >= 0 ? 1 - std::exp (-d) : -p[1] * (1 - std::exp (d / p[1]))) / std::sqrt (G);
            }
            case 28: return 0.55 * (std::tanh (3 * std::tanh (G * u + p[1])) - std::tanh (3 * std::tanh (p[1])));
            case 29:
            {
                double c = p[0] * (u + p[2]);
                if (c < 0)
                    c *= p[1];
                // asin(sin(x)) folds c into a triangle: c = 1.5 reflects back to 0.5.
                return 2 / pi * std::asin (std::sin (pi / 2 * c));
            }
            case 52: return 0.55 * std::tanh (1.5 * (std::tanh (2 * std::tanh (0.4 * G * u) + 0.08) - 0.07982977));
            default: return std::tanh (G * u) / std::sqrt (G); // 25, 54
        }
    }

private:
    static constexpr double pi = 3.14159265358979323846;
    static double db (double dB) { return std::pow (10.0, dB / 20.0); }

    double lowPass (double& y, double x, double f) const
    {
        // One-pole low-pass: the cutoff is clamped to 5 Hz .. 0.45 fs, and y is the caller's
        // state, updated in place.
        const double a = std::exp (-2 * pi * std::min (0.45 * fs, std::max (5.0, f)) / fs);
        y += (1 - a) * (x - y);
        return y;
    }

    double drive (int c, double x)
    {
        // The filters run at four times the rate, so their coefficient uses 4 fs: 0.42 / 4 = 0.105
        // gives a ≈ 0.517.
        const double a = std::exp (-2 * pi * 0.42 * fs / (4 * fs));
        for (int k = 1; k <= 4; ++k)
        {
            // Four sub-steps interpolate linearly from the previous input to this one; k = 4 lands
            // exactly on x.
            const double s = curve (previous[c] + (x - previous[c]) * k / 4);
            first[c] += (1 - a) * (s - first[c]);
            // Two cascaded one-poles smooth the curve; only the last sub-step's result is
            // returned.
            second[c] += (1 - a) * (first[c] - second[c]);
        }
        previous[c] = x;
        return second[c];
    }

    double toneStack (int c, double x, double split)
    {
        const double lo = lowPass (pre[c], x, split), m = lowPass (mid[c], x, 2200);
        // Three bands (below split, split to 2200 Hz, above 2200 Hz), weighted in dB by rows 1, 2
        // and 3.
        return (x - m) * db (p[3]) + (m - lo) * db (p[2]) + lo * db (p[1]);
    }

    double chain (int c, double x)
    {
        switch (id)
        {
            case 21:
            {
                const double d = drive (c, x), l = lowPass (post[c], d, 7000 + 250 * p[1]);
                // Row 4 scales only the part above the low-pass; at 0 dB the output is d.
                return l + (db (p[4]) - 1) * (d - l);
            }
            case 22:
            {
                const double d = drive (c, x), z = lowPass (pre[c], d, 90), l = lowPass (post[c], d, 6500);
                return d + (d - l) * (db (p[2]) - 1) + (db (p[1]) - 1) * z;
            }
            // The cutoff falls with row 1: at p[1] = 1 it is 60 % of row 4.
            case 23: return lowPass (post[c], drive (c, x), p[4] * (1 - 0.4 * p[1])); // Noise is left out
            case 24:
            {
                const double d = drive (c, x), l = lowPass (post[c], d, 3000);
                return d + (d - l) * p[2] * 0.75;
            }
            case 25: return lowPass (post[c], drive (c, x + (db (p[1]) - 1) * lowPass (pre[c], x, 180)), p[2]);
            case 26:
            {
                const double v = x * db (p[0]), l = lowPass (pre[c], v, 1500);
                return drive (c, v + (db (p[1]) - 1) * (v - l));
            }
            case 27:
            case 28: return lowPass (post[c], drive (c, x), p[2]);
            case 29: return drive (c, x);
            case 52: return lowPass (post[c], drive (c, toneStack (c, x, 180)), 4500 + 5000 * p[4]);
            default: return drive (c, toneStack (c, x, 120)); // 54
        }
    }

    double dcBlock (int c, double x)
    {
        // First-order DC blocker with its pole at 0.995, so a constant input decays out of the
        // output.
        dcOut[c] = x - dcIn[c] + 0.995 * dcOut[c];
        dcIn[c] = x;
        return dcOut[c];
    }

    int id;
    double fs;
    int count;
    double p[32] = {};
    int latency = 0, index = 0;
    double t = 0;
    std::vector<double> tape[2];
    double previous[2] = {}, first[2] = {}, second[2] = {};
    double pre[2] = {}, mid[2] = {}, post[2] = {}, dcIn[2] = {}, dcOut[2] = {};
};
