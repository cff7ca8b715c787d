#pragma once
// A scene: the root objects of one loaded level or screen, plus the build list entries that say
// how to make one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"

namespace eng {

class Scene;

// A scene read and checked, ready to be switched in. instantiate() runs on the main thread and
// must not fail: everything that can be wrong with a scene file is found while preparing it.
struct PreparedScene {
    virtual ~PreparedScene() = default;
    virtual void instantiate(Scene& scene) = 0;
};
// Reads a scene; may run on the background loader's thread. Returns nullptr and sets `error`
// when the scene cannot be made.
using ScenePreparer = std::function<std::unique_ptr<PreparedScene>(std::string& error)>;

struct BuildEntry {
    int index = 0;
    std::string name;
    ScenePreparer prepare;
};

// Convenience: a scene made by code.
std::unique_ptr<PreparedScene> makeCodeScene(std::function<void(Scene&)> build);

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const {
        compact();
        return roots_;
    }
    int rootCount() const { return static_cast<int>(roots_.size() - holes_); }

    // New object at the root (or under `parent`); hooks run at once when the scene is running.
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    GameObject* addRoot(std::unique_ptr<GameObject> obj);
    // Constant time: the root's slot is left empty and the list closes up the next time it is
    // read, so tearing down a scene root by root stays linear in its size.
    std::unique_ptr<GameObject> releaseRoot(GameObject* obj);
    // Root slots searched or moved by every scene so far (tests pin teardown to linear work).
    static std::uint64_t rootSlotWork() { return slotWork_.load(std::memory_order_relaxed); }
    // Whether hooks run for objects of this scene (false while a scene is being built).
    bool running() const { return running_; }
    void setRunning(bool r) { running_ = r; }
    GameObject* findPath(const std::string& path) const;  // "A/B/C" from a root

private:
    std::string name_;
    int buildIndex_;
    bool running_ = false;
    void compact() const;
    // In order; released roots leave an empty slot until compact() closes the gaps.
    mutable std::vector<std::unique_ptr<GameObject>> roots_;
    mutable std::size_t holes_ = 0;
    static inline std::atomic<std::uint64_t> slotWork_{0};
};

}  // namespace eng
