/*
 * Runs the garage screen, where slectedIndex says which car is visible and the stored coins and
 * CurrentCar carry the results. onEnable hides the cars and opens on the stored one, Next and
 * Previous move through step, and Select writes the index back. A purchase goes from
 * CarPurchaseConfirmation, which hides the car behind one of two panels, to Purchase or to the
 * matching dismiss handler, which brings the car back.
 */
#include "game/vehicles/vehicle_sele.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/stored_progress.hpp"

namespace game {

namespace {
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->setActive(on);
}
void showTick(VehicleItem* car, bool on) {
    if (car && car->TickImage) car->TickImage->gameObject().setActive(on);
}
}  // namespace

// Turns an index outside the list into null, and the callers take null as no car to act on. The
// size is cast to int so that a negative index compares correctly.
VehicleItem* VehicleSele::item(int index) const {
    if (index < 0 || index >= static_cast<int>(vItem.size())) return nullptr;
    return vItem[static_cast<std::size_t>(index)].get();
}

void VehicleSele::showCar(bool on) const {
    if (VehicleItem* car = shown()) car->gameObject().setActive(on);
}

void VehicleSele::onEnable() {
    if (vItem.empty()) {
        eng::log::error("VehicleSele \"", gameObject().path(), "\": the garage has no cars");
        return;
    }
    // Every car is hidden first, because the scene may have left several active and only one may
    // be on show.
    for (auto& car : vItem)
        if (car) car->gameObject().setActive(false);
    slectedIndex = eng::Prefs::getInt(keys::CurrentCar, 0);
    if (!item(slectedIndex)) {
        // A damaged store: the garage has no such car, so it opens on the first one.
        eng::log::warn("garage: stored car ", slectedIndex, " is not one of the ", vItem.size(), " cars; showing car 0");
        slectedIndex = 0;
    }
    showCar(true);
    showTick(shown(), true);
}

void VehicleSele::update() {
    // Read from the store every frame, so a purchase shows up in the balance without any notice
    // from Purchase.
    if (txt) txt->setText(std::to_string(eng::Prefs::getInt(keys::Coins, 0)));
}

// The tick needs both conditions: the shown car is the stored one and isParchased is set.
void VehicleSele::tickRule() const {
    showTick(shown(), slectedIndex == eng::Prefs::getInt(keys::CurrentCar, 0) && isParchased);
}

void VehicleSele::step(int by) {
    const int count = static_cast<int>(vItem.size());
    // An empty list would make the remainder below divide by zero.
    if (count == 0) return;
    showCar(false);
    // The remainder of a negative number is negative in C++, hence the added count. With 6 cars,
    // stepping back from 0 gives -1, then 5; stepping on from 5 gives 6, then 0.
    slectedIndex = ((slectedIndex + by) % count + count) % count;
    showCar(true);
}

void VehicleSele::Next() {
    step(1);
    tickRule();
}

void VehicleSele::Previous() {
    step(-1);
    showTick(shown(), false);
    tickRule();
}

void VehicleSele::Select() {
    for (auto& o : gm) show(o, false);
    eng::Prefs::setInt(keys::CurrentCar, slectedIndex);
    show(gameMode, true);
}

void VehicleSele::CarPurchaseConfirmation() {
    VehicleItem* car = shown();
    if (!car) return;
    int coins = eng::Prefs::getInt(keys::Coins, 0);
    showCar(false);
    // A balance equal to the price is enough: 500 coins for a 500-coin car opens the confirmation.
    show(coins < car->carPrize ? infoPanel : confirmationPanel, true);
}

void VehicleSele::Purchase() {
    VehicleItem* car = shown();
    int coins = eng::Prefs::getInt(keys::Coins, 0);
    // The balance is tested again here, so the subtraction below cannot take the stored coins
    // under zero.
    if (!car || coins < car->carPrize) {
        isParchased = false;
        return;
    }
    eng::Prefs::setInt(keys::Coins, coins - car->carPrize);
    car->ResetValues();
    isParchased = true;
    show(confirmationPanel, false);
    showCar(true);
}

void VehicleSele::OnClickNo() {
    showCar(true);
    show(confirmationPanel, false);
}

void VehicleSele::OnClickOK() {
    showCar(true);
    show(infoPanel, false);
}

// Hides the car until WachVideoResponse shows it again; slectedIndex does not change in between.
void VehicleSele::GetMoreCoins() { showCar(false); }
void VehicleSele::WachVideoResponse() { showCar(true); }

void VehicleSele::registerType() {
    eng::registerType<VehicleSele>("VehicleSele")
        .field("vItem", &VehicleSele::vItem)
        .field("slectedIndex", &VehicleSele::slectedIndex)
        .field("gm", &VehicleSele::gm)
        .field("gameMode", &VehicleSele::gameMode)
        .field("txt", &VehicleSele::txt)
        .field("confirmationPanel", &VehicleSele::confirmationPanel)
        .field("infoPanel", &VehicleSele::infoPanel)
        .field("isParchased", &VehicleSele::isParchased)
        .action("Next", &VehicleSele::Next)
        .action("Previous", &VehicleSele::Previous)
        .action("Select", &VehicleSele::Select)
        .action("CarPurchaseConfirmation", &VehicleSele::CarPurchaseConfirmation)
        .action("Purchase", &VehicleSele::Purchase)
        .action("OnClickNo", &VehicleSele::OnClickNo)
        .action("OnClickOK", &VehicleSele::OnClickOK)
        .action("GetMoreCoins", &VehicleSele::GetMoreCoins)
        .action("WachVideoResponse", &VehicleSele::WachVideoResponse);
}

}  // namespace game
