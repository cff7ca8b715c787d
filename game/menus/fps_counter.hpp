#pragma once
// The frame-rate counter the settings screen switches on: a small text in a corner showing the
// frames per second and the mean frame time over the last half second of real time. It lives on
// its own object (the template "fps counter") that survives scene changes.
#include "engine/core/api.hpp"
#include "engine/ui/text.hpp"

namespace game {

class FpsCounter : public eng::Component {
public:
    static eng::Ref<FpsCounter> _instance;
    eng::Ref<eng::ui::Text> label;

    void awake() override;
    void update() override;
    void onDestroy() override;

    // Creates the counter (once) or removes it.
    static void show(bool on);
    static void registerType();

private:
    double elapsed_ = 0;
    int frames_ = 0;
};

}  // namespace game
