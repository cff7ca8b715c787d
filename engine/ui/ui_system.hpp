#pragma once
// The UI's part of the frame: at the render phase of a drawn frame every shown graphic brings its
// mesh up to date, so mesh modifiers run once per change even when nothing reads the mesh in
// between. Headless (no system draws), meshes are rebuilt only when read.
#include <cstddef>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"

namespace eng::ui {

class Graphic;

class UiSystem : public EngineSystem {
public:
    // Registers the shared UI system with `engine` (once; later calls return the same one).
    static UiSystem& ensure(Engine& engine);
    void track(Graphic* g);
    void render() override;
    // Brings every shown graphic's mesh up to date now (what render() does).
    void updateMeshes();

private:
    std::vector<Ref<Graphic>> graphics_;
    std::size_t compactAt_ = 64;
};

}  // namespace eng::ui
