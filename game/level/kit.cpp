/*
 * Shared helpers for the game's scripts: recognising the player's car, finding scene objects by
 * tag or name, showing result panels, waiting in game time and messaging the ad object. A failed
 * lookup comes back as null or false, so callers can carry on without the object.
 */
#include "game/level/kit.hpp"

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/flow/names.hpp"

namespace game::kit {

// The tag on the topmost ancestor decides, so a collider on a nested part of the car matches,
// while a tagged child under another root does not.
bool rootTagged(const eng::GameObject* o, const char* tag) {
    if (!o) return false;
    while (o->parent()) o = o->parent();
    return o->compareTag(tag);
}

bool isPlayerCar(const eng::GameObject* o) { return rootTagged(o, tags::Car); }
bool isPlayerCar(const eng::Collider& other) { return isPlayerCar(&other.gameObject()); }
bool isPlayerCar(const eng::Collision& collision) { return isPlayerCar(collision.gameObject); }

eng::GameObject* levelControllerObject() { return eng::findWithTag(tags::LevelManager); }

void reportMissingController(const std::type_info& type) {
    const eng::TypeInfo* info = eng::registry().find(std::type_index(type));
    eng::log::error("No active object tagged \"", tags::LevelManager, "\" carries ",
                    info ? info->name : std::string(type.name()), " in scene '",
                    eng::SceneManager::activeScene().name(), "'");
}

const char* popUpName(PopUp which) {
    switch (which) {
        case PopUp::Win: return "win";
        case PopUp::TimeOver: return "time-over";
        case PopUp::RespawnOffer: return "respawn offer";
        case PopUp::TimeOverOffer: return "time-over offer";
    }
    // Reached only by a value cast from outside the four cases.
    return "?";
}

eng::GameObject* findPopUpContainer() {
    eng::GameObject* o = eng::findObject(names::LevelCompletePopUp);
    if (!o)
        eng::log::error("No active object named \"", names::LevelCompletePopUp, "\" in scene '",
                        eng::SceneManager::activeScene().name(), "'");
    return o;
}

eng::GameObject* popUpPanel(eng::GameObject* container, PopUp which) {
    // The enum value doubles as the child index, so the container's children must stand in the
    // enum's order. A value of 2 needs at least three children.
    const int index = static_cast<int>(which);
    if (!container) {
        eng::log::error("No pop-up container to show the ", popUpName(which), " panel");
        return nullptr;
    }
    if (index >= container->childCount()) {
        eng::log::error("Pop-up container '", container->path(), "' has no ", popUpName(which), " panel (child ",
                        index, "; it has ", container->childCount(), ")");
        return nullptr;
    }
    return container->child(index);
}

bool showPopUp(eng::GameObject* container, PopUp which) {
    eng::GameObject* panel = popUpPanel(container, which);
    if (panel) panel->setActive(true);
    return panel != nullptr;
}

eng::Routine endOfFrameCountdown(float seconds) {
    // With 0.25 s at 0.1 s a frame, 0.15, 0.05 and then -0.05 remain: three frames. Zero or less
    // ends without waiting.
    while (seconds > 0.0f) {
        co_await eng::EndOfFrame{};
        seconds -= eng::Time::deltaTime();
    }
}

bool sendAdverts(std::initializer_list<const char*> messages) {
    eng::GameObject* ads = eng::findWithTag(tags::admob);
    if (!ads) return false;
    for (const char* m : messages) ads->sendMessage(m);
    // True means the ad object was found, not that it handled a message.
    return true;
}

}  // namespace game::kit
