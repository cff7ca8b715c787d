#pragma once
// The level buttons of the selection screens. A button is named with its level number; it is
// unlocked when its mode's stored progress reaches that number (or when `_Lock` is set), which
// hides its lock icon (child 1), gives it its unlocked sprite and makes it interactable. Locked
// buttons keep the scene's locked look. Pressing one loads its level through the loading canvas.
#include <optional>
#include <string>

#include "engine/core/api.hpp"

namespace game {

class LevelButton : public eng::Component {
public:
    bool _Lock = false;  // unlocked whatever the progress
    std::string img;     // the unlocked sprite

    void start() override;
    virtual void LevelChange();
    void ShowVideoAds();
    void showad();

    // The button's level number: its name in decimal; empty when the name is not one.
    std::optional<int> number() const;
    bool unlocked() const { return unlocked_; }
    static void registerType();

protected:
    struct Mode {
        const char* progressKey;
        int progressDefault;
        bool setsSprite;
        bool cachesBeforeMusic;
        const char* videoMessage;
    };
    virtual Mode mode() const = 0;

private:
    bool unlocked_ = false;
};

// Career levels ("LevelComplete").
class LevelSelection : public LevelButton {
public:
    static void registerType();

protected:
    Mode mode() const override;
};

// Trick levels ("LevelCompleteNew").
class LevelSelectionUpdated : public LevelButton {
public:
    static void registerType();

protected:
    Mode mode() const override;
};

// The drift scene ("LevelCompleteDrift"); its look does not change when unlocked.
class Level_Selection_DriftMode : public LevelButton {
public:
    static void registerType();

protected:
    Mode mode() const override;
};

// The drift scene's sub-levels ("missionCompleted", from 0): stores the choice in
// "missionSelect" and loads the drift scene.
class Drift_Level_Selection : public LevelButton {
public:
    void LevelChange() override;
    static void registerType();

protected:
    Mode mode() const override;
};

}  // namespace game
