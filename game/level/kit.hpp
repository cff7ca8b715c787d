#pragma once
// The level kit: the few steps that level scripts repeat, written once (docs/scripting.md).
//   - is the body that touched us the player's car?
//   - the level controller, found by its tag, as a typed reference;
//   - the pop-up container and its panels by name of role, not by child number;
//   - a countdown in game time, checked at the end of each frame;
//   - an advert message, sent only when the ad object is there.
#include <initializer_list>
#include <typeinfo>

#include "engine/core/api.hpp"

namespace eng {
class Collider;
struct Collision;
}  // namespace eng

namespace game::kit {

// ---- the player's car: its root object carries the tag "Car"

// True when the topmost object of `o`'s hierarchy carries `tag`; false for nullptr.
bool rootTagged(const eng::GameObject* o, const char* tag);
bool isPlayerCar(const eng::GameObject* o);
bool isPlayerCar(const eng::Collider& other);      // a trigger's entering collider
bool isPlayerCar(const eng::Collision& collision);  // the other side of a contact

// ---- the level controller: the object tagged "LevelManager"

// The object, or nullptr.
eng::GameObject* levelControllerObject();
void reportMissingController(const std::type_info& type);

// Its component of type T (ManagingLevel, LevelManager or LevelsManagement); empty, with an error
// in the log naming the type, when the scene has no such controller.
template <class T>
eng::Ref<T> findLevelController() {
    eng::GameObject* o = levelControllerObject();
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) reportMissingController(typeid(T));
    return eng::Ref<T>(c);
}

// ---- the pop-up container "LevelComplete PopUp" and its four panels

// The panels' child indices in the container are fixed.
enum class PopUp : int { Win = 0, TimeOver = 1, RespawnOffer = 2, TimeOverOffer = 3 };
const char* popUpName(PopUp which);

// The active object named "LevelComplete PopUp", or nullptr (logged).
eng::GameObject* findPopUpContainer();
// The panel of `container`, or nullptr (logged) when the container is missing or lacks it.
eng::GameObject* popUpPanel(eng::GameObject* container, PopUp which);
// Shows the panel; false (logged) when it is missing.
bool showPopUp(eng::GameObject* container, PopUp which);

// ---- waits

// Ends once `seconds` of game time have passed, counted down by the frame time at the end of
// each frame (so it stands still while the time scale is 0). A routine waits on it with
//     co_await kit::endOfFrameCountdown(3.0f);
eng::Routine endOfFrameCountdown(float seconds);

// ---- adverts

// Sends the named messages, in order, to the ad object (tag "admob"). Without one (before consent,
// or a scene opened directly) nothing is sent and the answer is false.
bool sendAdverts(std::initializer_list<const char*> messages);
inline bool sendAdvert(const char* message) { return sendAdverts({message}); }

}  // namespace game::kit
