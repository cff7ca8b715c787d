/*
 * Holds at most one advert and ties its life to a scheduler timer. The timer and close() both end
 * in finish(), which empties the slot and reports through onEnd how the advert ended. click()
 * leaves the advert up.
 */
#include "engine/ads/detail/screen.hpp"

#include <utility>

#include "engine/core/log.hpp"

namespace eng::ads::detail {

// Callers check busy() first: a showing already in the slot would be replaced without its onEnd.
void Screen::show(Network network, AdKind kind, std::string id, double seconds, std::function<void(bool)> onEnd,
                  std::function<void()> onClick) {
    Showing s;
    s.ad = ShownAd{network, kind, std::move(id), seconds, seconds};
    s.onEnd = std::move(onEnd);
    s.onClick = std::move(onClick);
    s.timer = scheduler_.after(seconds, [this] { finish(true); });
    log::info("ads: showing ", kindName(kind), " '", s.ad.id, "' for ", seconds, " s");
    showing_ = std::move(s);
}

bool Screen::close() { return finish(false); }

bool Screen::click() {
    if (!showing_) return false;
    log::debug("ads: ", kindName(showing_->ad.kind), " '", showing_->ad.id, "' clicked");
    auto onClick = showing_->onClick;  // the listener may close the advert
    if (onClick) onClick();
    return true;
}

std::optional<ShownAd> Screen::current() const {
    if (!showing_) return std::nullopt;
    ShownAd ad = showing_->ad;
    ad.secondsLeft = scheduler_.remaining(showing_->timer);
    return ad;
}

bool Screen::finish(bool completed) {
    if (!showing_) return false;
    // Moved out before the slot is emptied, so onEnd can put up the next advert and it stays.
    Showing s = std::move(*showing_);
    showing_.reset();
    scheduler_.cancel(s.timer);  // nothing to cancel when the timer itself ended it
    log::info("ads: ", kindName(s.ad.kind), " '", s.ad.id, completed ? "' finished" : "' closed early");
    if (s.onEnd) s.onEnd(completed);
    return true;
}

}  // namespace eng::ads::detail
