#pragma once
// Settings of the simulated ad networks: how often a request fills, how long loading and an
// advert on screen take, and the seed that makes a fill rate reproducible.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/random.hpp"

namespace eng::ads {

// Chance that a request fills: always, never, or a probability in [0, 1].
class Fill {
public:
    Fill() = default;  // always
    static Fill always() { return Fill(1.0); }
    static Fill never() { return Fill(0.0); }
    // Clamped to [0, 1]; NaN counts as never (with a warning).
    static Fill chance(double probability);
    // "always", "never" or a number in [0, 1] such as "0.7"; anything else gives nothing.
    static std::optional<Fill> parse(std::string_view text);

    double probability() const { return probability_; }
    // Draws from `rng` only for a probability strictly between 0 and 1, so "always" and
    // "never" leave the sequence untouched.
    bool decide(SplitMix64& rng) const;
    std::string describe() const;
    bool operator==(const Fill&) const = default;

private:
    explicit Fill(double probability) : probability_(probability) {}
    double probability_ = 1.0;
};

struct SimulationConfig {
    Fill fill = Fill::always();
    double fillDelaySeconds = 1.0;  // real time from a load (or placement refill) to its result
    double showSeconds = 5.0;       // real time an advert stays on screen unless closed
    std::uint64_t seed = 1;
};

// The network serving interstitials and rewarded videos by ad-unit id.
struct UnitNetworkConfig : SimulationConfig {
    std::string rewardType = "coins";
    double rewardAmount = 1.0;
};

// The network serving videos by placement. `placements` are the named placements besides the
// default one; each one fills on its own.
struct PlacementNetworkConfig : SimulationConfig {
    std::string defaultPlacement = "video";
    std::vector<std::string> placements;
};

struct AdNetworksConfig {
    UnitNetworkConfig unitNetwork;
    PlacementNetworkConfig placementNetwork;
};

// Replaces values no simulation can use (negative or non-finite times, a non-finite reward)
// and logs a warning for each.
void sanitize(SimulationConfig& config, const char* network);
void sanitize(UnitNetworkConfig& config);
void sanitize(PlacementNetworkConfig& config);

}  // namespace eng::ads
