#pragma once
// A list of C++ callbacks for a widget event. Callbacks added or removed while the event runs take
// effect from its next run (a removed one is no longer called in the current run either).
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace eng::ui {

template <class... A>
class Event {
public:
    using Fn = std::function<void(A...)>;

    int add(Fn fn) {
        entries_.push_back(std::make_shared<Entry>(Entry{nextId_, std::move(fn), true}));
        return nextId_++;
    }
    void remove(int id) {
        for (auto& e : entries_)
            if (e->id == id) e->live = false;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](auto& e) { return e->id == id; }),
                       entries_.end());
    }
    void clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    std::size_t size() const { return entries_.size(); }
    void invoke(A... args) const {
        auto copy = entries_;
        for (auto& e : copy)
            if (e->live && e->fn) e->fn(args...);
    }

private:
    struct Entry {
        int id;
        Fn fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    int nextId_ = 1;
};

}  // namespace eng::ui
