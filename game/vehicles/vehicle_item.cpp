/*
 * Shows a garage car as locked or owned and paints it each time it is enabled. onEnable remembers
 * the position, starts the drop and settles the lock from the stored ownership; onDisable undoes
 * the move. ResetValues records ownership and switches the controls while the car stays on show.
 */
#include "game/vehicles/vehicle_item.hpp"

#include "engine/core/registry.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

namespace {
// Accepts an empty reference, so a car may leave out any of its controls.
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

// A car with no stored entry reads as 0, not owned.
bool VehicleItem::owned() const { return eng::Prefs::getInt(gameObject().name(), 0) == 1; }

void VehicleItem::paint() {
    if (mat) mat->color = tex;
    if (body) body->color = tex;
}

void VehicleItem::showOwned() {
    show(select, true);
    show(tounlockImage, false);
    show(buy, false);
    paint();
}

void VehicleItem::onEnable() {
    CarPreviousPosition = transform().position();
    // The drop needs running time, and the scale may still be 0 from a paused level.
    eng::Time::setTimeScale(1);
    // With a frame time of 0.02 and speed 65 the car starts at 0.02 * -9.8 * 65 = -12.74
    // vertically, so the drop speed varies with the frame time.
    if (auto* rb = gameObject().getComponent<eng::Rigidbody>())
        rb->setVelocity({0, eng::Time::deltaTime() * -9.8f * speed, 0});
    // Storage is consulted only for a car marked locked; one that is unlocked stays so without an
    // entry.
    if (locked) locked = !owned();
    if (locked) {
        show(buy, true);
        show(tounlockImage, true);
        if (txt) txt->setText(std::to_string(carPrize));
        show(select, false);
        paint();
        return;
    }
    showOwned();
}

// Leaves the body non-kinematic, so physics can drop it the next time it is shown.
void VehicleItem::onDisable() {
    transform().setPosition(CarPreviousPosition);
    if (auto* rb = gameObject().getComponent<eng::Rigidbody>()) rb->setKinematic(false);
}

// Checks no price and takes no payment. The lock is read back through owned() after the write, so
// the stored value decides it; for an unlocked car only the display is refreshed.
void VehicleItem::ResetValues() {
    if (locked) {
        eng::Prefs::setInt(gameObject().name(), 1);
        locked = !owned();
    }
    showOwned();
}

void VehicleItem::registerType() {
    eng::registerType<VehicleItem>("VehicleItem")
        .field("locked", &VehicleItem::locked)
        .field("Carname", &VehicleItem::Carname)
        .field("buy", &VehicleItem::buy)
        .field("select", &VehicleItem::select)
        .field("tounlockImage", &VehicleItem::tounlockImage)
        .field("mat", &VehicleItem::mat)
        .field("body", &VehicleItem::body)
        .field("tex", &VehicleItem::tex)
        .field("carPrize", &VehicleItem::carPrize)
        .field("txt", &VehicleItem::txt)
        .field("TickImage", &VehicleItem::TickImage)
        .field("CarPreviousPosition", &VehicleItem::CarPreviousPosition)
        .field("speed", &VehicleItem::speed)
        .action("ResetValues", &VehicleItem::ResetValues);
}

}  // namespace game
