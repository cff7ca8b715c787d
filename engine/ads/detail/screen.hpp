#pragma once
// Internal. The one full-screen advert slot both networks share: while an advert is up, no
// other can show, from either network.
#include <functional>
#include <optional>
#include <string>

#include "engine/ads/ad_types.hpp"
#include "engine/ads/detail/scheduler.hpp"

namespace eng::ads::detail {

class Screen {
public:
    explicit Screen(Scheduler& scheduler) : scheduler_(scheduler) {}
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool busy() const { return showing_.has_value(); }
    // Puts an advert up for `seconds`. `onEnd(true)` runs when it ran its length, `onEnd(false)`
    // when the player closed it; either way the screen is free again before onEnd runs.
    void show(Network network, AdKind kind, std::string id, double seconds, std::function<void(bool)> onEnd,
              std::function<void()> onClick);
    bool close();
    bool click();
    std::optional<ShownAd> current() const;

private:
    struct Showing {
        ShownAd ad;
        Scheduler::TimerId timer = 0;
        std::function<void(bool)> onEnd;
        std::function<void()> onClick;
    };
    bool finish(bool completed);

    Scheduler& scheduler_;
    std::optional<Showing> showing_;
};

// Clock and screen, shared by both networks of one AdNetworks.
struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    Scheduler scheduler;
    Screen screen{scheduler};
};

}  // namespace eng::ads::detail
