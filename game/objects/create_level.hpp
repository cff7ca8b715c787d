#pragma once
// The ring-course authoring tool on a course object: its children mark the ring positions.
// SetCheckPoints stores them into the ring controller, CreateOldPoints rebuilds markers from a
// stored course, RemoveRigidbody strips bodies from the markers. Nothing in play calls them; the
// scene tool's "set-check-points" command does the same on a scene file.
#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace game {

class LevelManager;

class CreateLevel_ : public eng::Component {
public:
    eng::Ref<LevelManager> levelmanager_;

    void SetCheckPoints();
    void CreateOldPoints();
    void RemoveRigidbody();

    static void registerType();

private:
    bool haveController(const char* operation);
};

}  // namespace game
