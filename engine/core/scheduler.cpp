#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace eng {

namespace {
void eraseId(std::unordered_map<const Component*, std::vector<std::uint64_t>>& index, const Component* key,
             std::uint64_t id) {
    auto it = index.find(key);
    if (it == index.end()) return;
    auto& ids = it->second;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    if (ids.empty()) index.erase(it);
}
}  // namespace

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    waiting_.clear();
    routines_.clear();
    routinesByOwner_.clear();
    clearInvokes();
}

// ---------------------------------------------------------------- routines

std::shared_ptr<RoutineState> Scheduler::adopt(Routine::Handle h, const Ref<Component>& owner, const Component* key) {
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->handle.promise().state = s.get();
    s->owner = owner;
    s->id = nextRoutineId_++;
    routines_[s->id] = {s, key};
    routinesByOwner_[key].push_back(s->id);
    return s;
}

void Scheduler::forget(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    eraseId(routinesByOwner_, it->second.ownerKey, id);
    routines_.erase(it);
}

RoutineHandle Scheduler::start(Component* owner, Routine r) {
    auto s = adopt(r.release(), Ref<Component>(owner), owner);
    resume(s);
    return RoutineHandle(s);
}

void Scheduler::resume(const std::shared_ptr<RoutineState>& s) {
    if (s->stopped || s->done) return;
    if (s->owner.stale()) {
        // Its component is gone without being stopped (freed outside the engine): the frame
        // would run on a dead object.
        s->stopped = true;
        s->handle.destroy();
        s->done = true;
        forget(s->id);
        return;
    }
    s->running = true;
    s->wait = WaitKind::None;
    s->handle.resume();
    s->running = false;
    if (s->handle.done()) {
        finish(s);
    } else if (s->stopped) {
        s->handle.destroy();
        s->done = true;
        forget(s->id);
    }
}

void Scheduler::finish(const std::shared_ptr<RoutineState>& s) {
    s->done = true;
    s->handle.destroy();
    forget(s->id);
    if (auto p = s->parent) {
        s->parent = nullptr;
        if (!p->stopped && !p->done && p->wait == WaitKind::Child) resume(p);
    }
}

void Scheduler::stop(const RoutineHandle& h) {
    auto s = h.state();
    if (!s || s->done || s->stopped) return;
    s->stopped = true;
    if (!s->running) {
        s->handle.destroy();
        s->done = true;
        forget(s->id);
    }
}

void Scheduler::stopAllOf(const Component* owner) {
    auto it = routinesByOwner_.find(owner);
    if (it == routinesByOwner_.end()) return;
    std::vector<std::shared_ptr<RoutineState>> mine;
    for (std::uint64_t id : it->second)
        if (auto r = routines_.find(id); r != routines_.end()) mine.push_back(r->second.state);
    for (auto& s : mine) stop(RoutineHandle(s));
}

void Scheduler::wait(Routine::Handle h, WaitKind kind, double seconds) {
    RoutineState* raw = h.promise().state;
    auto it = raw ? routines_.find(raw->id) : routines_.end();
    if (it == routines_.end()) return;
    auto s = it->second.state;
    s->wait = kind;
    s->waitFrame = time_.frameCount;
    if (kind == WaitKind::GameSeconds) s->resumeAt = time_.time + seconds;
    if (kind == WaitKind::RealSeconds) s->resumeAt = time_.unscaledTime + seconds;
    waiting_.push_back(s);
}

bool Scheduler::startChild(Routine::Handle parent, Routine& child) {
    RoutineState* praw = parent.promise().state;
    auto it = praw ? routines_.find(praw->id) : routines_.end();
    if (it == routines_.end() || !child.valid()) return false;
    auto ps = it->second.state;
    auto cs = adopt(child.release(), ps->owner, it->second.ownerKey);
    ps->wait = WaitKind::Child;
    resume(cs);
    if (ps->stopped) return true;  // suspend; the scheduler frees the parent
    if (cs->done && !cs->stopped) {
        ps->wait = WaitKind::None;
        return false;  // the child ended at once: carry on without suspending
    }
    if (cs->stopped) return true;
    cs->parent = ps;
    return true;
}

bool Scheduler::isDue(const RoutineState& s, WaitKind kind) const {
    if (s.wait != kind) return false;
    switch (kind) {
        case WaitKind::Frame: return s.waitFrame < time_.frameCount;
        case WaitKind::GameSeconds: return s.waitFrame < time_.frameCount && time_.time + 1e-9 >= s.resumeAt;
        case WaitKind::RealSeconds: return s.waitFrame < time_.frameCount && time_.unscaledTime + 1e-9 >= s.resumeAt;
        case WaitKind::EndOfFrame:
        case WaitKind::FixedStep: return true;
        default: return false;
    }
}

void Scheduler::resumeDue(WaitKind kind) {
    // Most phases of most frames resume nothing: look before rebuilding the list.
    bool work = false;
    for (auto& s : waiting_)
        if (s->done || s->stopped || isDue(*s, kind)) {
            work = true;
            break;
        }
    if (!work) return;
    std::vector<std::shared_ptr<RoutineState>> ready;
    std::vector<std::shared_ptr<RoutineState>> keep;
    keep.reserve(waiting_.size());
    for (auto& s : waiting_) {
        if (s->done || s->stopped) continue;
        (isDue(*s, kind) ? ready : keep).push_back(s);
    }
    waiting_ = std::move(keep);
    for (auto& s : ready) resume(s);
}

// ---------------------------------------------------------------- delayed and repeating calls

void Scheduler::addInvoke(Component* target, const std::string& action, double delay, double interval) {
    const std::uint64_t order = invokeOrder_++;
    const double at = time_.time + std::max(0.0, delay);
    invokes_.emplace(order, InvokeEntry{Ref<Component>(target), target, action, at, interval});
    invokeQueue_.insert({at, order});
    invokesByOwner_[target].push_back(order);
}

void Scheduler::dropInvoke(std::uint64_t order) {
    auto it = invokes_.find(order);
    if (it == invokes_.end()) return;
    invokeQueue_.erase({it->second.at, order});
    eraseId(invokesByOwner_, it->second.ownerKey, order);
    invokes_.erase(it);
}

void Scheduler::cancelInvokes(const Component* target, const std::string* action) {
    auto it = invokesByOwner_.find(target);
    if (it == invokesByOwner_.end()) return;
    std::vector<std::uint64_t> drop;
    for (std::uint64_t order : it->second) {
        auto e = invokes_.find(order);
        if (e != invokes_.end() && (!action || e->second.action == *action)) drop.push_back(order);
    }
    for (std::uint64_t order : drop) dropInvoke(order);
}

bool Scheduler::isInvoking(const Component* target, const std::string& action) const {
    auto it = invokesByOwner_.find(target);
    if (it == invokesByOwner_.end()) return false;
    for (std::uint64_t order : it->second) {
        auto e = invokes_.find(order);
        if (e != invokes_.end() && e->second.target.get() == target && e->second.action == action) return true;
    }
    return false;
}

void Scheduler::runDueInvokes() {
    // The queue is ordered by (due time, scheduling order): what is due now is its front, taken
    // before any call runs so that a call scheduled by a call waits for the next frame.
    std::vector<std::uint64_t> due;
    for (auto q = invokeQueue_.begin(); q != invokeQueue_.end() && time_.time + 1e-9 >= q->first; ++q)
        due.push_back(q->second);
    for (std::uint64_t order : due) {
        auto it = invokes_.find(order);
        if (it == invokes_.end()) continue;  // cancelled by an earlier call
        InvokeEntry& e = it->second;
        Component* c = e.target.get();
        if (!c) {
            dropInvoke(order);
            continue;
        }
        std::string action = e.action;
        if (e.interval < 0) {
            dropInvoke(order);
        } else {
            invokeQueue_.erase({e.at, order});
            e.at += std::max<double>(e.interval, 1e-6);
            if (e.at < time_.time) e.at = time_.time + e.interval;  // never fire twice in a frame
            invokeQueue_.insert({e.at, order});
        }
        callAction(*c, action);
    }
}

void Scheduler::clearInvokes() {
    invokes_.clear();
    invokeQueue_.clear();
    invokesByOwner_.clear();
}

}  // namespace eng
