/*
 * Shows a full-screen panel while an advert runs and takes it away when the advert ends.
 * beginFrame asks AdNetworks what is showing, builds the panel when there is none yet and rewrites
 * its countdown. The close button changes nothing here: it tells AdNetworks to close the advert,
 * and a later beginFrame finds nothing showing and removes the panel.
 */
#include "app/ad_overlay.hpp"

#include <cmath>

#include "engine/ads/ad_networks.hpp"
#include "engine/ui/ui.hpp"

namespace app {

namespace {
// Equal anchors pin the object to one point of its parent, as {1, 1} does for the close button;
// {0, 0} to {1, 1} with zero size stretches it over the whole parent.
eng::ui::RectTransform* place(eng::GameObject* o, eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 pos, eng::Vec2 size) {
    auto* r = o->addComponent<eng::ui::RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->size = size;
    return r;
}

eng::ui::Text* label(eng::Scene& s, eng::GameObject* parent, const char* name, eng::Vec2 pos, eng::Vec2 size, int fontSize,
                     eng::Color color) {
    eng::GameObject* o = s.createObject(name, parent);
    place(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    auto* t = o->addComponent<eng::ui::Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = eng::ui::TextAnchor::MiddleCenter;
    // Text takes no pointer hits, so the X lying over all of the 72 by 72 close button does not
    // block its clicks.
    t->raycastTarget = false;
    return t;
}
}  // namespace

AdOverlay::AdOverlay(eng::Engine& engine) : engine_(engine) { engine_.addSystem(this); }

// Must run while the engine still exists, since both calls go through engine_.
AdOverlay::~AdOverlay() {
    engine_.removeSystem(this);
    if (root_) engine_.destroyImmediate(root_.get());
}

void AdOverlay::build() {
    eng::Scene& s = engine_.persistentScene();
    eng::GameObject* root = s.createObject("Advert Overlay");
    auto* canvas = root->addComponent<eng::ui::Canvas>();
    canvas->sortOrder = 10000;  // above every screen of the game, and first to take the pointer
    place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    eng::GameObject* back = s.createObject("Backdrop", root);
    place(back, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    back->addComponent<eng::ui::Image>()->color = {0.05f, 0.06f, 0.09f, 0.97f};
    label(s, root, "Heading", {0, 120}, {1000, 80}, 52, {0.95f, 0.66f, 0.23f, 1})->setText("ADVERT");
    countdown_ = label(s, root, "Details", {0, 10}, {1000, 120}, 26, {0.85f, 0.87f, 0.9f, 1});
    eng::GameObject* close = s.createObject("Close", root);
    place(close, {1, 1}, {1, 1}, {-60, -60}, {72, 72});
    close->addComponent<eng::ui::Image>()->color = {0.85f, 0.87f, 0.9f, 1};
    auto* button = close->addComponent<eng::ui::Button>();
    button->clicked.add([] { eng::ads::AdNetworks::instance().closeShown(); });
    label(s, close, "X", {0, 0}, {72, 72}, 40, {0.1f, 0.1f, 0.12f, 1})->setText("X");
    root_ = root;
}

void AdOverlay::beginFrame(double) {
    auto shown = eng::ads::AdNetworks::instance().currentlyShowing();
    if (!shown) {
        if (root_) engine_.destroy(root_.get());
        root_.reset();
        return;
    }
    if (!root_) build();
    if (auto* t = static_cast<eng::ui::Text*>(countdown_.get())) {
        std::string kind = shown->kind == eng::ads::AdKind::Interstitial    ? "interstitial"
                           : shown->kind == eng::ads::AdKind::RewardedVideo ? "rewarded video"
                                                                            : "video";
        // The time is rounded up, so 4.2 s left reads 5 and 0 appears only once no time is left.
        t->setText(std::string(eng::ads::networkName(shown->network)) + " " + kind + "  " + shown->id + "\ncloses in " +
                   std::to_string(static_cast<int>(std::ceil(shown->secondsLeft))) + " s");
    }
}

}  // namespace app
