#pragma once
// Internal. Loading and showing for the unit network. Every ad's state sits in a UnitAd held by
// its handle; timers and the screen keep only weak references, so an ad whose handle is gone
// (or destroyed) never hears of a load or show again.
#include <deque>
#include <memory>
#include <string>

#include "engine/ads/ad_request.hpp"
#include "engine/ads/ad_types.hpp"
#include "engine/ads/config.hpp"
#include "engine/ads/detail/scheduler.hpp"
#include "engine/ads/random.hpp"
#include "engine/ads/signal.hpp"
#include "engine/ads/unit_network.hpp"

namespace eng::ads::detail {

struct Runtime;

struct UnitAd {
    explicit UnitAd(AdKind k) : kind(k) {}
    enum class Load { Idle, Loading, Loaded };

    AdKind kind;
    std::string adUnitId;  // of the latest load
    Load load = Load::Idle;
    Scheduler::TimerId pending = 0;
    bool destroyed = false;

    Signal<> loaded;
    Signal<const std::string&> failedToLoad;
    Signal<> opening;
    Signal<> started;
    Signal<const Reward&> rewarded;
    Signal<> closed;
    Signal<> leftApplication;

    void clearListeners();
};

class UnitBackend {
public:
    UnitBackend(UnitNetworkConfig config, std::shared_ptr<Runtime> runtime);

    void load(const std::shared_ptr<UnitAd>& ad, const std::string& adUnitId, const AdRequest& request);
    bool show(std::shared_ptr<UnitAd> ad);
    void destroy(UnitAd& ad);

    const UnitNetworkConfig& config() const { return config_; }
    const std::deque<UnitLoad>& loads() const { return loads_; }

private:
    UnitNetworkConfig config_;
    std::shared_ptr<Runtime> runtime_;
    SplitMix64 rng_;
    std::deque<UnitLoad> loads_;
};

}  // namespace eng::ads::detail
