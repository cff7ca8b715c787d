#pragma once
// Events of the simulated ad SDKs. subscribe() hands back a Subscription; dropping it
// unsubscribes, so a listener that dies with its owner is never called afterwards.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng::ads {

namespace detail {
struct SlotBase {
    bool active = true;
};
}  // namespace detail

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::weak_ptr<detail::SlotBase> slot) : slot_(std::move(slot)) {}
    Subscription(Subscription&& other) noexcept : slot_(std::move(other.slot_)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Unsubscribes now.
    void reset() {
        if (auto slot = slot_.lock()) slot->active = false;
        slot_.reset();
    }
    // Leaves the listener subscribed for as long as the signal lives.
    void release() { slot_.reset(); }
    bool active() const {
        auto slot = slot_.lock();
        return slot && slot->active;
    }

private:
    std::weak_ptr<detail::SlotBase> slot_;
};

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener) {
        prune();
        auto slot = std::make_shared<Slot>();
        slot->listener = std::move(listener);
        slots_.push_back(slot);
        return Subscription(slot);
    }

    // Calls every listener in subscription order. Works on a copy of the list: a listener may
    // subscribe, unsubscribe or drop the object that owns this signal; one unsubscribed during
    // the call is skipped.
    void emit(Args... args) const {
        auto snapshot = slots_;
        for (auto& slot : snapshot)
            if (slot->active && slot->listener) slot->listener(args...);
    }

    // Drops every listener.
    void clear() {
        for (auto& slot : slots_) slot->active = false;
        slots_.clear();
    }

    std::size_t listenerCount() const {
        return static_cast<std::size_t>(
            std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->active; }));
    }

private:
    struct Slot : detail::SlotBase {
        Listener listener;
    };
    void prune() {
        std::erase_if(slots_, [](const auto& s) { return !s->active; });
    }
    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace eng::ads
