#pragma once
// A simple car selector with keys of its own ("Car" + index for owned cars, "CarSelected" for the
// last car shown); car 0 is always owned. Its choice does not reach the level spawner.
#include <vector>

#include "engine/core/api.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"

namespace game {

class CarSelection : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> Vehicles_;
    std::vector<int> carPrices;
    std::vector<eng::Ref<eng::ui::Button>> Vehicles_Btn;
    eng::Ref<eng::ui::Button> buy_Btn;
    eng::Ref<eng::ui::Image> lockScreen;
    int lastCar = 0;

    void start() override;
    void SelectCarButton(int car);
    void BuyButtonPressed();
    static void registerType();

private:
    int price(int car) const;
};

}  // namespace game
