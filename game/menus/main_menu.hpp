#pragma once
// The main menu hub: coin balance, the sound switch, and the way through the garage to the mode
// panel, the settings panel and the free-roam choice. Returning from a selection screen or from a
// level's mode button ("Back", "BackFreeMode") opens it on the mode panel.
#include "engine/audio/audio_source.hpp"
#include "engine/core/api.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace game {

class MainMenu : public eng::Component {
public:
    static constexpr int kVideoReward = 5000;

    eng::Ref<eng::GameObject> characterSelectionPanel;  // the garage panel
    eng::Ref<eng::GameObject> characterPanel;           // the garage's car stage
    eng::Ref<eng::GameObject> gameMode;                 // the mode panel
    eng::Ref<eng::ui::Image> soundButtImage;            // not driven
    eng::Ref<eng::GameObject> soundON;
    eng::Ref<eng::GameObject> soundOFF;
    eng::Ref<eng::GameObject> SettingPanel;
    eng::Ref<eng::GameObject> ratePlanel;  // not driven: the rate prompt paces itself
    eng::Ref<eng::AudioSource> _audio;
    eng::Ref<eng::ui::Image> fill;  // not driven
    eng::Ref<eng::ui::Text> coinsText;

    void onEnable() override;
    void start() override;
    void update() override;

    void Play();
    void Back();
    void GameModeBack();
    void Setting();
    void CloseSettPanel();
    void Sound();
    void CareerMode();
    void TrickMode();
    void DriftMode();
    void FreeMode();
    void TiltMode();
    void ButtonMode();
    void MoreGames();
    void rateUs();
    void VideoReward();
    void UpdateCoins();
    static void registerType();

private:
    void openOnModePanel(const char* flag);
    void showSoundIcons(bool on);
};

}  // namespace game
