#pragma once
// Frame times of a run, for the frame-time report: the mean and the 99th percentile over the
// whole run and over the current report window (a few seconds), and the process's peak memory.
#include <cstddef>
#include <string>
#include <vector>

namespace eng {

struct FrameTimeSummary {
    std::size_t frames = 0;
    double meanMs = 0;
    double p99Ms = 0;   // 99 % of the frames took at most this long
    double maxMs = 0;
    double fps() const { return meanMs > 0 ? 1000.0 / meanMs : 0; }
    // "N frames, mean X ms (F fps), 99th percentile Y ms, worst Z ms"
    std::string describe() const;
};

class FrameTimer {
public:
    // Adds one frame's duration. Non-finite or negative durations are ignored.
    void add(double seconds);
    FrameTimeSummary total() const { return summarise(all_); }
    FrameTimeSummary window() const { return summarise(window_); }
    double windowSeconds() const { return windowSeconds_; }
    void startWindow();

    static FrameTimeSummary summarise(const std::vector<double>& ms);

private:
    std::vector<double> all_, window_;  // milliseconds
    double windowSeconds_ = 0;
};

// The process's peak resident memory in MiB (0 where the system does not say).
double peakMemoryMiB();

}  // namespace eng
