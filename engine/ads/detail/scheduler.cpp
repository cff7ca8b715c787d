/*
 * Keeps pending callbacks in an unsorted list and runs them against a clock that moves only in
 * advance(). after() stores an absolute due time; advance() then searches the list afresh before
 * each callback, because a callback may add or cancel timers.
 */
#include "engine/ads/detail/scheduler.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"

namespace eng::ads::detail {

Scheduler::TimerId Scheduler::after(double seconds, std::function<void()> callback) {
    const TimerId id = next_++;
    timers_.push_back(Timer{now_ + std::max(0.0, seconds), id, std::move(callback)});
    return id;
}

bool Scheduler::cancel(TimerId id) {
    return std::erase_if(timers_, [id](const Timer& t) { return t.id == id; }) > 0;
}

void Scheduler::advance(double seconds) {
    if (advancing_) {
        log::warn("ads: update called from inside an ad event; ignored");
        return;
    }
    advancing_ = true;
    const double target = now_ + seconds;
    // Ids only grow, so an id at or above this one was set during this call.
    const TimerId firstNew = next_;
    for (;;) {
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->id >= firstNew || it->due > target + kTolerance) continue;
            if (best == timers_.end() || it->due < best->due || (it->due == best->due && it->id < best->id))
                best = it;
        }
        if (best == timers_.end()) break;
        Timer timer = std::move(*best);
        timers_.erase(best);
        // Keeps the clock from running backwards: a timer set for 3 s while a step to 5 s was
        // under way runs in the next step with now() at 5.
        now_ = std::clamp(timer.due, now_, target);
        timer.callback();
    }
    now_ = target;
    advancing_ = false;
}

double Scheduler::remaining(TimerId id) const {
    for (const auto& t : timers_)
        if (t.id == id) return std::max(0.0, t.due - now_);
    return 0.0;
}

}  // namespace eng::ads::detail
