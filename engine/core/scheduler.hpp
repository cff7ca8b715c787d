#pragma once
// The engine's two schedulers: routines (coroutines waiting on a clock, a frame, a fixed step or a
// child routine) and delayed or repeating calls of registered actions. Both are indexed by their
// owning component, so stopping one component's work costs what that component holds, not what
// the whole scene holds. Only the Engine drives it.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time_state.hpp"

namespace eng {

class Component;

class Scheduler {
public:
    explicit Scheduler(const TimeState& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // ---- routines ----
    // Runs `r` at once until its first wait. The caller has checked that `owner` may run one.
    RoutineHandle start(Component* owner, Routine r);
    void stop(const RoutineHandle& h);
    void stopAllOf(const Component* owner);
    // Called by a routine's awaiter as it suspends.
    void wait(Routine::Handle h, WaitKind kind, double seconds);
    // Starts `child` under `parent`; false when the child ended at once (the parent carries on).
    bool startChild(Routine::Handle parent, Routine& child);
    // Resumes every routine whose wait of this kind is over, in the order they began waiting.
    void resumeDue(WaitKind kind);

    // ---- delayed and repeating calls ----
    // `interval` < 0: once. The action's existence is checked by the caller.
    void addInvoke(Component* target, const std::string& action, double delay, double interval);
    void cancelInvokes(const Component* target, const std::string* action);
    bool isInvoking(const Component* target, const std::string& action) const;
    // Fires the calls that fell due by now in time order (ties in the order they were
    // scheduled); a call scheduled by one of them waits for the next frame.
    void runDueInvokes();

    // Drops every pending call (a new launch); routines stay until clear().
    void clearInvokes();
    void clear();

private:
    struct RoutineEntry {
        std::shared_ptr<RoutineState> state;
        const Component* ownerKey;
    };
    struct InvokeEntry {
        Ref<Component> target;
        const Component* ownerKey;
        std::string action;
        double at;
        double interval;  // < 0: once
    };
    using QueueKey = std::pair<double, std::uint64_t>;  // (due time, scheduling order)

    bool isDue(const RoutineState& s, WaitKind kind) const;
    void resume(const std::shared_ptr<RoutineState>& s);
    void finish(const std::shared_ptr<RoutineState>& s);
    std::shared_ptr<RoutineState> adopt(Routine::Handle h, const Ref<Component>& owner, const Component* key);
    void forget(std::uint64_t id);
    void dropInvoke(std::uint64_t order);

    const TimeState& time_;
    std::map<std::uint64_t, RoutineEntry> routines_;  // by id: start order
    std::unordered_map<const Component*, std::vector<std::uint64_t>> routinesByOwner_;
    std::uint64_t nextRoutineId_ = 1;
    std::vector<std::shared_ptr<RoutineState>> waiting_;

    std::map<std::uint64_t, InvokeEntry> invokes_;  // by scheduling order
    std::set<QueueKey> invokeQueue_;
    std::unordered_map<const Component*, std::vector<std::uint64_t>> invokesByOwner_;
    std::uint64_t invokeOrder_ = 0;
};

}  // namespace eng
