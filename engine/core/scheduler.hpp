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
    // A routine waiting in one of the queues below. An entry whose routine has since ended, been
    // stopped or moved on to another wait (its `seq` no longer matches) is dropped when reached.
    struct Waiter {
        std::shared_ptr<RoutineState> state;
        std::uint64_t seq;
        std::int64_t frame;  // frame in which the wait began
        double at;           // timed waits: when it is due
    };
    struct OwnerList {
        RoutineState* head = nullptr;
        RoutineState* tail = nullptr;
    };
    struct InvokeEntry {
        Ref<Component> target;
        const Component* ownerKey;
        std::string action;
        double at;
        double interval;  // < 0: once
    };
    using QueueKey = std::pair<double, std::uint64_t>;  // (due time, scheduling order)

    void resume(const std::shared_ptr<RoutineState>& s);
    void finish(const std::shared_ptr<RoutineState>& s);
    std::shared_ptr<RoutineState> adopt(Routine::Handle h, const Ref<Component>& owner, const Component* key);
    // Unlinks a live routine; the caller holds it (it may be freed once the caller lets go).
    void forget(RoutineState& s);
    std::vector<Waiter>* queueOf(WaitKind kind);
    // Resumes the entries of a frame-ordered list (frame, end of frame, fixed step) that are due.
    void resumeList(std::vector<Waiter>& list, bool nextFrameOnly);
    // Resumes the due entries of a timed heap, in the order their waits began.
    void resumeTimed(std::vector<Waiter>& heap, double now);
    void dropStale(std::vector<Waiter>& queue, bool heap);
    void dropInvoke(std::uint64_t order);

    const TimeState& time_;
    std::unordered_map<const Component*, OwnerList> routinesByOwner_;
    std::uint64_t nextRoutineId_ = 1;
    std::uint64_t nextWaitSeq_ = 1;
    // One queue per wait kind. Frame-ordered lists grow in the order waits begin; the timed ones
    // are min-heaps on (due time, wait order), so a phase costs what falls due in it.
    std::vector<Waiter> frameWaits_, endOfFrameWaits_, fixedWaits_;
    std::vector<Waiter> gameWaits_, realWaits_;
    std::size_t stale_ = 0;  // queue entries whose routine was stopped before they came due

    std::map<std::uint64_t, InvokeEntry> invokes_;  // by scheduling order
    std::set<QueueKey> invokeQueue_;
    std::unordered_map<const Component*, std::vector<std::uint64_t>> invokesByOwner_;
    std::uint64_t invokeOrder_ = 0;
};

}  // namespace eng
