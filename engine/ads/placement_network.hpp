#pragma once
// The simulated network that serves videos by placement. Nothing is ready before initialize();
// then each configured placement fills on its own after the fill delay. A placement that gets
// no fill tries again after another fill delay; a shown placement refills the same way once
// its video has closed.
//
// started fires inside show(); ready and finished come from AdNetworks::update() (finished
// also from AdNetworks::closeShown(), as Skipped).
#include <memory>
#include <string>

#include "engine/ads/ad_types.hpp"
#include "engine/ads/config.hpp"
#include "engine/ads/signal.hpp"

namespace eng::ads {

namespace detail {
struct Runtime;
}

class PlacementNetwork {
public:
    ~PlacementNetwork();
    PlacementNetwork(const PlacementNetwork&) = delete;
    PlacementNetwork& operator=(const PlacementNetwork&) = delete;

    // The game id is a string of decimal digits; anything else is refused with a warning and
    // the network stays off. A second call changes nothing; it returns whether it names the
    // id already in use.
    bool initialize(const std::string& gameId);
    bool isInitialized() const;
    const std::string& gameId() const;

    const std::string& defaultPlacement() const;
    bool isReady() const;  // the default placement
    bool isReady(const std::string& placementId) const;
    // Shows the placement if it is ready and no other advert is on screen.
    bool show();  // the default placement
    bool show(const std::string& placementId);

    Signal<const std::string&>& onReady();
    Signal<const std::string&>& onStarted();
    Signal<const std::string&, ShowResult>& onFinished();

    const PlacementNetworkConfig& config() const;

private:
    friend class AdNetworks;
    PlacementNetwork(PlacementNetworkConfig config, std::shared_ptr<detail::Runtime> runtime);

    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace eng::ads
