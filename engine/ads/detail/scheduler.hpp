#pragma once
// Internal. The ad networks' clock: callbacks due after some seconds of real time, run from
// advance() in due order (ties in the order they were set).
#include <cstdint>
#include <functional>
#include <vector>

namespace eng::ads::detail {

class Scheduler {
public:
    using TimerId = std::uint64_t;  // 0 is never a timer
    // A timer counts as due this close to its time, so steps like 1/60 that sum to the delay
    // only up to rounding still fire on the frame that reaches it.
    static constexpr double kTolerance = 1e-6;

    TimerId after(double seconds, std::function<void()> callback);
    bool cancel(TimerId id);
    // While a callback runs, now() is that timer's due time, so timers it sets count from the
    // moment it was due, not from the end of a long step. Timers set during advance() wait for
    // the next one: a listener that reloads on every result cannot spin a single frame forever.
    void advance(double seconds);
    double now() const { return now_; }
    // Seconds until `id` is due; 0 for a timer that isn't pending.
    double remaining(TimerId id) const;
    bool advancing() const { return advancing_; }

private:
    struct Timer {
        double due;
        TimerId id;
        std::function<void()> callback;
    };
    std::vector<Timer> timers_;
    double now_ = 0.0;
    TimerId next_ = 1;
    bool advancing_ = false;
};

}  // namespace eng::ads::detail
