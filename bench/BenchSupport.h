#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

// Times the benchmark loop itself and reports nanoseconds per stereo frame and the real-time
// factor at 48 kHz (seconds of audio processed per second of processing).
class FrameClock
{
public:
    explicit FrameClock (benchmark::State& s) : state (s), start (std::chrono::steady_clock::now()) {}

    ~FrameClock()
    {
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const double nsPerFrame = seconds * 1e9 / static_cast<double> (frames);
        state.counters["ns_per_frame"] = nsPerFrame;
        state.counters["x_realtime"] = 1e9 / (48000.0 * nsPerFrame);
    }

    void add (std::size_t processedFrames) { frames += processedFrames; }

private:
    benchmark::State& state;
    std::chrono::steady_clock::time_point start;
    std::size_t frames = 0;
};

struct StereoBuffer
{
    std::vector<float> left, right;
};
