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

// Min-heap order of timed waits: the earliest due first, ties in the order the waits began.
struct LaterDue {
    template <class W>
    bool operator()(const W& a, const W& b) const {
        return a.at != b.at ? a.at > b.at : a.seq > b.seq;
    }
};

template <class W>
bool current(const W& w) {
    const RoutineState& s = *w.state;
    return !s.done && !s.stopped && s.waitSeq == w.seq;
}
}  // namespace

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    for (auto* q : {&frameWaits_, &endOfFrameWaits_, &fixedWaits_, &gameWaits_, &realWaits_}) q->clear();
    stale_ = 0;
    // Let go of every live routine (their frames are not resumed again).
    auto owners = std::move(routinesByOwner_);
    routinesByOwner_.clear();
    for (auto& [key, list] : owners) {
        for (RoutineState* s = list.head; s;) {
            RoutineState* next = s->ownerNext;
            s->ownerPrev = s->ownerNext = nullptr;
            std::shared_ptr<RoutineState> hold = std::move(s->self);
            s = next;
        }
    }
    clearInvokes();
}

// ---------------------------------------------------------------- routines

std::shared_ptr<RoutineState> Scheduler::adopt(Routine::Handle h, const Ref<Component>& owner, const Component* key) {
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->handle.promise().state = s.get();
    s->owner = owner;
    s->id = nextRoutineId_++;
    s->self = s;
    s->ownerKey = key;
    OwnerList& list = routinesByOwner_[key];
    s->ownerPrev = list.tail;
    if (list.tail) list.tail->ownerNext = s.get();
    else list.head = s.get();
    list.tail = s.get();
    return s;
}

void Scheduler::forget(RoutineState& s) {
    if (!s.self) return;
    if (s.wait != WaitKind::None && s.wait != WaitKind::Child) ++stale_;  // its queue entry lingers
    auto it = routinesByOwner_.find(s.ownerKey);
    if (it != routinesByOwner_.end()) {
        OwnerList& list = it->second;
        (s.ownerPrev ? s.ownerPrev->ownerNext : list.head) = s.ownerNext;
        (s.ownerNext ? s.ownerNext->ownerPrev : list.tail) = s.ownerPrev;
        if (!list.head) routinesByOwner_.erase(it);
    }
    s.ownerPrev = s.ownerNext = nullptr;
    s.self.reset();
    // Stopped routines' entries wait for their time to be dropped; when they come to outnumber
    // the live ones (a paused game that keeps starting and stopping routines), drop them now.
    if (stale_ > 64) {
        std::size_t queued = frameWaits_.size() + endOfFrameWaits_.size() + fixedWaits_.size() + gameWaits_.size() +
                             realWaits_.size();
        if (stale_ * 2 > queued) {
            dropStale(frameWaits_, false);
            dropStale(endOfFrameWaits_, false);
            dropStale(fixedWaits_, false);
            dropStale(gameWaits_, true);
            dropStale(realWaits_, true);
            stale_ = 0;
        }
    }
}

void Scheduler::dropStale(std::vector<Waiter>& queue, bool heap) {
    queue.erase(std::remove_if(queue.begin(), queue.end(), [](const Waiter& w) { return !current(w); }), queue.end());
    if (heap) std::make_heap(queue.begin(), queue.end(), LaterDue{});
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
        s->wait = WaitKind::None;  // its queue entry is already taken
        s->handle.destroy();
        s->done = true;
        forget(*s);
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
        forget(*s);
    }
}

void Scheduler::finish(const std::shared_ptr<RoutineState>& s) {
    s->done = true;
    s->handle.destroy();
    forget(*s);
    if (auto p = std::move(s->parent)) {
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
        forget(*s);
    }
}

void Scheduler::stopAllOf(const Component* owner) {
    auto it = routinesByOwner_.find(owner);
    if (it == routinesByOwner_.end()) return;
    std::vector<std::shared_ptr<RoutineState>> mine;
    for (RoutineState* s = it->second.head; s; s = s->ownerNext) mine.push_back(s->self);
    for (auto& s : mine) stop(RoutineHandle(s));
}

std::vector<Scheduler::Waiter>* Scheduler::queueOf(WaitKind kind) {
    switch (kind) {
        case WaitKind::Frame: return &frameWaits_;
        case WaitKind::GameSeconds: return &gameWaits_;
        case WaitKind::RealSeconds: return &realWaits_;
        case WaitKind::EndOfFrame: return &endOfFrameWaits_;
        case WaitKind::FixedStep: return &fixedWaits_;
        default: return nullptr;
    }
}

void Scheduler::wait(Routine::Handle h, WaitKind kind, double seconds) {
    RoutineState* s = h.promise().state;
    // Not live (the scheduler was cleared under it) or stopped while it ran: it is not resumed.
    if (!s || !s->self || s->stopped) return;
    std::vector<Waiter>* queue = queueOf(kind);
    if (!queue) return;
    s->wait = kind;
    s->waitFrame = time_.frameCount;
    s->waitSeq = nextWaitSeq_++;
    if (kind == WaitKind::GameSeconds) s->resumeAt = time_.time + seconds;
    if (kind == WaitKind::RealSeconds) s->resumeAt = time_.unscaledTime + seconds;
    queue->push_back({s->self, s->waitSeq, s->waitFrame, s->resumeAt});
    if (queue == &gameWaits_ || queue == &realWaits_) std::push_heap(queue->begin(), queue->end(), LaterDue{});
}

bool Scheduler::startChild(Routine::Handle parent, Routine& child) {
    RoutineState* praw = parent.promise().state;
    if (!praw || !praw->self || !child.valid()) return false;
    std::shared_ptr<RoutineState> ps = praw->self;
    auto cs = adopt(child.release(), ps->owner, ps->ownerKey);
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

void Scheduler::resumeList(std::vector<Waiter>& list, bool nextFrameOnly) {
    // Waits begin in frame order, so those begun before this frame are a prefix of the list.
    std::size_t n = list.size();
    if (nextFrameOnly)
        for (n = 0; n < list.size() && list[n].frame < time_.frameCount;) ++n;
    if (n == 0) return;
    // Taken out before any runs: a wait begun while they run is for the next phase.
    std::vector<Waiter> ready;
    if (n == list.size()) {
        ready.swap(list);
    } else {
        ready.assign(std::make_move_iterator(list.begin()), std::make_move_iterator(list.begin() + static_cast<long>(n)));
        list.erase(list.begin(), list.begin() + static_cast<long>(n));
    }
    for (Waiter& w : ready) {
        if (current(w)) resume(w.state);
        else if (stale_ > 0) --stale_;
    }
    if (list.empty() && ready.capacity() > list.capacity()) {  // keep the buffer for the next frame
        ready.clear();
        list.swap(ready);
    }
}

void Scheduler::resumeTimed(std::vector<Waiter>& heap, double now) {
    if (heap.empty() || now + 1e-9 < heap.front().at) return;
    std::vector<Waiter> ready, thisFrame;
    while (!heap.empty() && now + 1e-9 >= heap.front().at) {
        std::pop_heap(heap.begin(), heap.end(), LaterDue{});
        Waiter w = std::move(heap.back());
        heap.pop_back();
        if (!current(w)) {
            if (stale_ > 0) --stale_;
        } else if (w.frame < time_.frameCount) {
            ready.push_back(std::move(w));
        } else {
            thisFrame.push_back(std::move(w));  // a wait lasts at least until the next frame
        }
    }
    for (Waiter& w : thisFrame) {
        heap.push_back(std::move(w));
        std::push_heap(heap.begin(), heap.end(), LaterDue{});
    }
    // Due ones run in the order their waits began, whatever their due times.
    std::sort(ready.begin(), ready.end(), [](const Waiter& a, const Waiter& b) { return a.seq < b.seq; });
    for (Waiter& w : ready) {
        if (current(w)) resume(w.state);
        else if (stale_ > 0) --stale_;
    }
}

void Scheduler::resumeDue(WaitKind kind) {
    switch (kind) {
        case WaitKind::Frame: resumeList(frameWaits_, true); break;
        case WaitKind::EndOfFrame: resumeList(endOfFrameWaits_, false); break;
        case WaitKind::FixedStep: resumeList(fixedWaits_, false); break;
        case WaitKind::GameSeconds: resumeTimed(gameWaits_, time_.time); break;
        case WaitKind::RealSeconds: resumeTimed(realWaits_, time_.unscaledTime); break;
        default: break;
    }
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
