#pragma once
// Pools of reusable elements, so hot paths (a text mesh rebuild) allocate nothing once warm.
// The pool owns every element it ever made; Get() lends one out, Release() takes it back.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/log.hpp"

namespace game {

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;
    explicit ObjectPool(Action onGet = {}, Action onRelease = {}) : onGet_(std::move(onGet)), onRelease_(std::move(onRelease)) {}

    T* Get() {
        T* element = nullptr;
        if (idle_.empty()) {
            all_.push_back(std::make_unique<T>());
            element = all_.back().get();
        } else {
            element = idle_.back();
            idle_.pop_back();
        }
        if (onGet_) onGet_(*element);
        return element;
    }

    // An element already idle is not pushed again: a second copy on the stack would later be
    // lent to two users at once.
    void Release(T* element) {
        if (std::find(idle_.begin(), idle_.end(), element) != idle_.end()) {
            eng::log::error("Internal error. Trying to destroy object that is already released to pool.");
            return;
        }
        if (onRelease_) onRelease_(*element);
        idle_.push_back(element);
    }

    int countAll() const { return static_cast<int>(all_.size()); }
    int countInactive() const { return static_cast<int>(idle_.size()); }
    int countActive() const { return countAll() - countInactive(); }

private:
    std::vector<std::unique_ptr<T>> all_;
    std::vector<T*> idle_;
    Action onGet_, onRelease_;
};

// One shared pool of lists per element type; a released list comes back empty (its capacity
// kept, which is the point).
template <class T>
class ListPool {
public:
    static std::vector<T>* Get() { return pool().Get(); }
    static void Release(std::vector<T>* list) { pool().Release(list); }
    static ObjectPool<std::vector<T>>& pool() {
        static ObjectPool<std::vector<T>> shared({}, [](std::vector<T>& l) { l.clear(); });
        return shared;
    }
};

}  // namespace game
