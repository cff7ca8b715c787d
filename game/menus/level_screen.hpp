#pragma once
// The frame of a selection screen: pages the level grid, applies the sound setting and leads
// back to the main menu.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/api.hpp"

namespace game {

class LevelScreen : public eng::Component {
public:
    static constexpr int kPageSize = 8;

    eng::Ref<eng::GameObject> levelButtons;           // the grid: its children are the buttons
    std::vector<eng::Ref<eng::GameObject>> buttons;   // collected when first started
    eng::Ref<eng::Animator> anim;
    eng::Ref<eng::AudioSource> _audio;                // the click sound

    void awake() override;
    void start() override;
    void Next();
    void Previous();
    void BackToMenu();
    void ShowVideoAds();
    void showad();
    static void registerType();

private:
    void click();
};

}  // namespace game
