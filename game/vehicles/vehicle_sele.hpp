#pragma once
// The garage carousel: one car on show at a time, stepped with wrap-around; locked cars are bought
// with coins after a confirmation; selecting an owned car stores its index in "CurrentCar" (the
// spawner's car index, so the list's order is the spawner's) and moves on to the mode panel.
#include <vector>

#include "engine/core/api.hpp"
#include "engine/ui/text.hpp"
#include "game/vehicles/vehicle_item.hpp"

namespace game {

class VehicleSele : public eng::Component {
public:
    std::vector<eng::Ref<VehicleItem>> vItem;  // carousel order = car index
    int slectedIndex = 0;
    std::vector<eng::Ref<eng::GameObject>> gm;  // hidden when a car is selected
    eng::Ref<eng::GameObject> gameMode;         // the mode panel
    eng::Ref<eng::ui::Text> txt;                // coin balance
    eng::Ref<eng::GameObject> confirmationPanel;
    eng::Ref<eng::GameObject> infoPanel;  // "not enough coins"
    bool isParchased = false;

    void onEnable() override;
    void update() override;
    void Next();
    void Previous();
    void Select();
    void CarPurchaseConfirmation();
    void Purchase();
    void OnClickNo();
    void OnClickOK();
    void GetMoreCoins();
    void WachVideoResponse();
    static void registerType();

private:
    VehicleItem* item(int index) const;
    VehicleItem* shown() const { return item(slectedIndex); }
    void showCar(bool on) const;
    void step(int by);
    void tickRule() const;
};

}  // namespace game
