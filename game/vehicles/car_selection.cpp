/*
 * Shows one car at a time and lets the player buy it with stored coins. SelectCarButton does the
 * switching, and lastCar carries the shown car from one call to the next, also telling
 * BuyButtonPressed what to buy. Ownership, coins and the selection live in the preferences.
 */
#include "game/vehicles/car_selection.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/names.hpp"
#include "game/flow/stored_progress.hpp"

namespace game {

namespace {
// Gives null for an index outside the list, so the lists may differ in length.
template <class T>
T* at(const std::vector<eng::Ref<T>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
}  // namespace

int CarSelection::price(int car) const {
    return car >= 0 && car < static_cast<int>(carPrices.size()) ? carPrices[static_cast<std::size_t>(car)] : 0;
}

void CarSelection::start() {
    // Must come before the selection below, which reads ownership to decide on the lock screen.
    eng::Prefs::setInt(keys::CarOwned(0), 1);
    lastCar = eng::Prefs::getInt(keys::CarSelected, 0);
    SelectCarButton(lastCar);
}

void CarSelection::SelectCarButton(int car) {
    if (car < 0 || car >= static_cast<int>(Vehicles_.size())) {
        eng::log::error("CarSelection: no car ", car, " among the ", Vehicles_.size());
        return;
    }
    // The old car goes off before the new one comes on: when both are the same, as at start or
    // after a purchase, it ends up shown.
    if (auto* o = at(Vehicles_, lastCar)) o->setActive(false);
    if (auto* b = at(Vehicles_Btn, lastCar)) b->interactable = true;
    if (auto* o = at(Vehicles_, car)) o->setActive(true);
    bool owned = eng::Prefs::getInt(keys::CarOwned(car), 0) == 1;
    if (owned) {
        if (lockScreen) lockScreen->gameObject().setActive(false);
        // Only an owned car is stored, so a locked car that was merely looked at is not restored
        // at the next start.
        eng::Prefs::setInt(keys::CarSelected, car);
    } else {
        if (buy_Btn) buy_Btn->interactable = eng::Prefs::getInt(keys::Coins, 0) >= price(car);
        if (lockScreen) lockScreen->gameObject().setActive(true);
    }
    if (auto* b = at(Vehicles_Btn, car)) b->interactable = false;
    lastCar = car;
}

void CarSelection::BuyButtonPressed() {
    int coins = eng::Prefs::getInt(keys::Coins, 0);
    if (coins >= price(lastCar)) {
        eng::Prefs::setInt(keys::Coins, coins - price(lastCar));
        eng::Prefs::setInt(keys::CarOwned(lastCar), 1);
        // Selecting the same car again now finds it owned, which hides the lock screen and stores
        // the choice.
        SelectCarButton(lastCar);
    }
    gameObject().sendMessage(messages::UpdateCoins);
}

void CarSelection::registerType() {
    eng::registerType<CarSelection>("CarSelection")
        .field("Vehicles_", &CarSelection::Vehicles_)
        .field("carPrices", &CarSelection::carPrices)
        .field("Vehicles_Btn", &CarSelection::Vehicles_Btn)
        .field("buy_Btn", &CarSelection::buy_Btn)
        .field("lockScreen", &CarSelection::lockScreen)
        .field("lastCar", &CarSelection::lastCar)
        .action("SelectCarButton", &CarSelection::SelectCarButton)
        .action("BuyButtonPressed", &CarSelection::BuyButtonPressed);
}

}  // namespace game
