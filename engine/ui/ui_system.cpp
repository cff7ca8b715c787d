#include "engine/ui/ui_system.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/ui/graphic.hpp"

namespace eng::ui {

UiSystem& UiSystem::ensure(Engine& engine) {
    // One process-wide system holding only weak handles, so it may outlive any engine.
    static UiSystem system;
    engine.addSystem(&system);
    return system;
}

void UiSystem::track(Graphic* g) {
    if (graphics_.size() >= compactAt_) {  // drop destroyed ones now and then, not on every add
        graphics_.erase(std::remove_if(graphics_.begin(), graphics_.end(), [](const Ref<Graphic>& r) { return !r; }),
                        graphics_.end());
        compactAt_ = std::max<std::size_t>(64, graphics_.size() * 2);
    }
    graphics_.emplace_back(g);
}

void UiSystem::render() {
    // Only a drawn frame needs the meshes now; headless, a mesh is rebuilt when it is read.
    if (Engine::current().drawsFrames()) updateMeshes();
}

void UiSystem::updateMeshes() {
    // A copy: a modifier may create or destroy graphics.
    std::vector<Ref<Graphic>> list = graphics_;
    for (auto& r : list)
        if (Graphic* g = r.get(); g && g->isActiveAndEnabled()) g->mesh();
}

}  // namespace eng::ui
