// The garage of the shipped main menu: one car at a time in the spawner's order, wrap-around,
// purchases at exactly the price and one coin short, the tick on the chosen car, selection, and a
// damaged "CurrentCar"; and the simple car selector with its own keys.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.hpp"
#include "engine/render/car_body_mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/vehicles/car_selection.hpp"
#include "game/vehicles/vehicle_sele.hpp"
#include "menus_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {
struct Garage : ::testing::Test, MenuFixture {
    static constexpr int kCars = 6;
    VehicleSele* sele = nullptr;
    // Opens the menu (rate prompt out of the way) and the garage, as PLAY does.
    void openGarage() {
        Prefs::setInt(keys::RatePopUp, 5);
        open(1);
        press("Menu Canvas/Start Panel/Play");
        frames(1);
        sele = hub("Menu Canvas/Garage Panel")->getComponent<VehicleSele>();
    }
    VehicleItem* car(int i) { return sele->vItem.at(static_cast<std::size_t>(i)).get(); }
    // The car on show: the one car of the stage that is active.
    int onShow() {
        int found = -1;
        for (int i = 0; i < kCars; ++i)
            if (car(i)->gameObject().activeInHierarchy()) {
                EXPECT_EQ(found, -1) << "two cars on show";
                found = i;
            }
        return found;
    }
    bool tick(int i) { return car(i)->TickImage->gameObject().activeInHierarchy(); }
    bool control(const Ref<GameObject>& o) { return o->activeInHierarchy(); }
};
}  // namespace

TEST_F(Garage, AFreshStoreShowsCarZeroWithItsTickAndLockedCarsWithTheirPrice) {
    openGarage();
    ASSERT_EQ(sele->vItem.size(), static_cast<std::size_t>(kCars));
    EXPECT_EQ(onShow(), 0);
    EXPECT_TRUE(tick(0));
    EXPECT_TRUE(control(car(0)->select));
    EXPECT_FALSE(control(car(0)->buy));
    sele->Next();
    EXPECT_EQ(onShow(), 1);
    EXPECT_TRUE(control(car(1)->buy));
    EXPECT_TRUE(control(car(1)->tounlockImage));
    EXPECT_FALSE(control(car(1)->select));
    EXPECT_EQ(car(1)->txt->text(), std::to_string(car(1)->carPrize));
    // The cars are the spawner's, in its order, each paying its own key.
    const char* names[] = {"Comet", "Brute", "Glide", "Sidewinder", "Thunder", "Phantom"};
    for (int i = 0; i < kCars; ++i) EXPECT_EQ(car(i)->gameObject().name(), names[i]);
}

TEST_F(Garage, NextAndPreviousWrapAroundBothWays) {
    openGarage();
    sele->Previous();
    EXPECT_EQ(onShow(), kCars - 1);
    sele->Next();
    EXPECT_EQ(onShow(), 0);
    for (int i = 0; i < kCars - 1; ++i) sele->Next();
    EXPECT_EQ(onShow(), kCars - 1);
    press("Menu Canvas/Garage Panel/Next");  // the arrow buttons are bound to the same
    EXPECT_EQ(onShow(), 0);
    press("Menu Canvas/Garage Panel/Previous");
    EXPECT_EQ(onShow(), kCars - 1);
}

TEST_F(Garage, APurchaseNeedsAtLeastThePrice) {
    struct Case {
        int shortBy;  // coins below the price
        bool bought;
    };
    for (Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.shortBy);
        engine.prefs().deleteAll();
        openGarage();
        sele->Next();
        VehicleItem* brute = car(1);
        const int price = brute->carPrize;
        ASSERT_GT(price, 0);
        Prefs::setInt(keys::Coins, price - c.shortBy);
        press("Garage Stage/Brute/Car UI/Buy");
        EXPECT_EQ(onShow(), -1);  // hidden behind the panel
        EXPECT_EQ(shown("Menu Canvas/Confirm Panel"), c.bought);
        EXPECT_EQ(shown("Menu Canvas/No Coins Panel"), !c.bought);
        if (c.bought) {
            press("Menu Canvas/Confirm Panel/Box/Yes");
            EXPECT_EQ(Prefs::getInt(keys::Coins, -1), 0);
            EXPECT_EQ(Prefs::getInt("Brute", 0), 1);
            EXPECT_TRUE(sele->isParchased);
            EXPECT_FALSE(shown("Menu Canvas/Confirm Panel"));
            EXPECT_EQ(onShow(), 1);  // back on the stand, now with its select control
            EXPECT_TRUE(control(brute->select));
            EXPECT_FALSE(control(brute->buy));
            EXPECT_FALSE(control(brute->tounlockImage));
        } else {
            sele->Purchase();  // called anyway: nothing changes but the flag
            EXPECT_EQ(Prefs::getInt(keys::Coins, -1), price - 1);
            EXPECT_EQ(Prefs::getInt("Brute", 0), 0);
            EXPECT_FALSE(sele->isParchased);
            press("Menu Canvas/No Coins Panel/Box/OK");
            EXPECT_FALSE(shown("Menu Canvas/No Coins Panel"));
            EXPECT_EQ(onShow(), 1);
            EXPECT_TRUE(control(brute->buy));
        }
    }
}

TEST_F(Garage, TheTickMarksTheChosenCarOnlyAfterAPurchaseWhenBrowsedBackTo) {
    openGarage();
    sele->Next();
    sele->Previous();  // back on car 0, the chosen one, with no purchase this visit
    EXPECT_EQ(onShow(), 0);
    EXPECT_FALSE(tick(0));

    Prefs::setInt(keys::Coins, 100000);
    sele->Next();
    sele->CarPurchaseConfirmation();
    sele->Purchase();
    sele->Previous();
    EXPECT_TRUE(tick(0));
    sele->Next();
    EXPECT_FALSE(tick(1));  // bought, but not the chosen car
}

TEST_F(Garage, SelectingStoresTheCarAndOpensTheModePanel) {
    Prefs::setInt("Glide", 1);
    openGarage();
    sele->Next();
    sele->Next();
    EXPECT_TRUE(control(car(2)->select));  // owned before: no buy control
    press("Garage Stage/Glide/Car UI/Select");
    EXPECT_EQ(Prefs::getInt(keys::CurrentCar, -1), 2);
    EXPECT_FALSE(shown("Menu Canvas/Garage Panel"));
    EXPECT_FALSE(shown("Garage Stage"));
    EXPECT_TRUE(shown("Menu Canvas/Mode Panel"));
    // The next visit opens on the chosen car, with its tick.
    openGarage();
    EXPECT_EQ(onShow(), 2);
    EXPECT_TRUE(tick(2));
}

TEST_F(Garage, AStoredCarOutsideTheCarouselOpensOnCarZero) {
    for (int stored : {6, 99, -1}) {
        SCOPED_TRACE(stored);
        Prefs::setInt(keys::CurrentCar, stored);
        openGarage();
        EXPECT_EQ(onShow(), 0);
        EXPECT_EQ(sele->slectedIndex, 0);
        sele->Previous();
        EXPECT_EQ(onShow(), kCars - 1);
    }
}

TEST_F(Garage, TheShownCarDropsOntoTheStandAndTurnsThere) {
    openGarage();
    Transform& t = car(0)->transform();
    const float startY = car(0)->CarPreviousPosition.y;  // where it was shown from
    seconds(2);
    EXPECT_LT(t.position().y, startY);  // dropped onto the stand
    EXPECT_GT(t.position().y, 0.3f);    // and stands on it
    Quat before = t.rotation();
    seconds(1);
    EXPECT_LT(std::abs(dot(before, t.rotation())), 0.9999f);  // turning
    sele->Next();
    EXPECT_NEAR(t.position().y, startY, 1e-4);  // hidden cars wait where they were shown from
}

TEST_F(Garage, TheSimpleSelectorOwnsCarZeroAndBuysWithItsOwnKeys) {
    open(1);
    GameObject* root = engine.createObject("Car Selection");
    auto* cs = root->addComponent<CarSelection>();
    for (int i = 0; i < 3; ++i) {
        cs->Vehicles_.emplace_back(engine.activeScene().createObject("Car " + std::to_string(i), root));
        cs->Vehicles_Btn.emplace_back(engine.activeScene().createObject("Button " + std::to_string(i), root)
                                          ->addComponent<ui::Button>());
        cs->carPrices.push_back(i * 1000);
    }
    cs->buy_Btn = engine.activeScene().createObject("Buy", root)->addComponent<ui::Button>();
    cs->lockScreen = engine.activeScene().createObject("Lock", root)->addComponent<ui::Image>();
    frames(1);
    EXPECT_EQ(Prefs::getInt(keys::CarOwned(0), 0), 1);
    EXPECT_FALSE(cs->lockScreen->gameObject().activeSelf());

    Prefs::setInt(keys::Coins, 1999);
    cs->SelectCarButton(2);
    EXPECT_TRUE(cs->lockScreen->gameObject().activeSelf());
    EXPECT_FALSE(cs->buy_Btn->interactable);
    EXPECT_FALSE(cs->Vehicles_[0]->activeSelf());
    EXPECT_TRUE(cs->Vehicles_[2]->activeSelf());
    Prefs::setInt(keys::Coins, 2000);
    cs->BuyButtonPressed();
    EXPECT_EQ(Prefs::getInt(keys::CarOwned(2), 0), 1);
    EXPECT_EQ(Prefs::getInt(keys::CarSelected, -1), 2);
    EXPECT_EQ(Prefs::getInt(keys::Coins, -1), 0);
    EXPECT_FALSE(cs->lockScreen->gameObject().activeSelf());
    EXPECT_FALSE(cs->Vehicles_Btn[2]->interactable);
}

TEST_F(Garage, EachCarWearsTheBuiltBodyItsLevelCarDrivesAndIsPaintedThroughIt) {
    openGarage();
    // The styles the level's cars wear (hatchback, pickup, coupe, buggy, muscle car, supercar).
    const int styles[kCars] = {4, 2, 0, 5, 1, 6};
    for (int i = 0; i < kCars; ++i) {
        VehicleItem* item = car(i);
        auto* look = item->gameObject().getComponent<CarBodyMesh>();
        ASSERT_NE(look, nullptr) << item->gameObject().name();
        EXPECT_EQ(look->style, styles[i]) << item->gameObject().name();
        EXPECT_EQ(item->body.get(), look) << "the paint goes on the body";
        EXPECT_FALSE(look->effects) << "no sparks from the drop onto the stage";
        EXPECT_EQ(look->wheelHubs.size(), 4u) << "it stands on its vehicle's four wheels";
        for (const Vec3& hub : look->wheelHubs) EXPECT_LT(hub.y, 0) << "wheels below the body's middle";
        EXPECT_TRUE(item->gameObject().getComponentsInChildren<MeshRenderer>().empty()) << "no box body left over";
    }
    EXPECT_GT(car(1)->gameObject().getComponent<CarBodyMesh>()->wheelRadius,
              car(0)->gameObject().getComponent<CarBodyMesh>()->wheelRadius) << "the pickup's big wheels";
    // Shown, a car takes its paint.
    VehicleItem* glide = car(2);
    glide->tex = Color{0.1f, 0.9f, 0.2f, 1};
    sele->Next();
    sele->Next();
    ASSERT_EQ(onShow(), 2);
    EXPECT_EQ(glide->body->color, glide->tex);
}
