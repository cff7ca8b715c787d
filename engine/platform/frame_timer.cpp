/*
 * Collects frame times in milliseconds into two lists, one for the whole run and one for the
 * current window, and reduces either to a summary on request. Peak memory is read separately from
 * the Linux process status.
 */
#include "engine/platform/frame_timer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>

namespace eng {

std::string FrameTimeSummary::describe() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%zu frames, mean %.2f ms (%.1f fps), 99th percentile %.2f ms, worst %.2f ms", frames,
                  meanMs, fps(), p99Ms, maxMs);
    return buf;
}

void FrameTimer::add(double seconds) {
    // A single NaN would spoil the mean and break the ordering that nth_element relies on.
    if (!std::isfinite(seconds) || seconds < 0) return;
    all_.push_back(seconds * 1000.0);
    window_.push_back(seconds * 1000.0);
    windowSeconds_ += seconds;
}

void FrameTimer::startWindow() {
    window_.clear();
    windowSeconds_ = 0;
}

FrameTimeSummary FrameTimer::summarise(const std::vector<double>& ms) {
    FrameTimeSummary s;
    s.frames = ms.size();
    if (ms.empty()) return s;
    s.meanMs = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::vector<double> sorted(ms);
    // Nearest rank: the smallest time that at least 99 % of the frames do not exceed.
    auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
    // Ten frames give ceil(9.9) = 10, the worst frame; 250 give ceil(247.5) = 248, index 247.
    rank = std::clamp<std::size_t>(rank, 1, sorted.size());
    // Puts just that one rank in place, cheaper than a full sort; it reorders, hence the copy.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank - 1), sorted.end());
    s.p99Ms = sorted[rank - 1];
    s.maxMs = *std::max_element(ms.begin(), ms.end());
    return s;
}

double peakMemoryMiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // The kernel gives this value in kB: 51200 becomes 50 MiB.
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        double kb = 0;
        fields >> kb;
        return kb / 1024.0;
    }
    return 0;
}

}  // namespace eng
