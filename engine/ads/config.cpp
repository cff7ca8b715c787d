/*
 * Turns fill settings into probabilities and repairs configs before a simulation runs on them. The
 * factories and parse() keep a Fill within [0, 1], so decide() can treat both ends as fixed
 * answers. Each network's sanitize() runs the shared time checks, and the unit network's also
 * checks its reward.
 */
#include "engine/ads/config.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/log.hpp"

namespace eng::ads {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower() is undefined for negative values other than EOF, which a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

void fixSeconds(double& value, const char* network, const char* what) {
    // Zero is a valid time; -2, NaN and infinity become 0.
    if (std::isfinite(value) && value >= 0.0) return;
    log::warn("ads: ", network, " ", what, " ", value, " is not a time; using 0");
    value = 0.0;
}

}  // namespace

Fill Fill::chance(double probability) {
    // clamp() would let NaN through, since every comparison with it is false.
    if (std::isnan(probability)) {
        log::warn("ads: fill probability is NaN; using never");
        return never();
    }
    return Fill(std::clamp(probability, 0.0, 1.0));
}

std::optional<Fill> Fill::parse(std::string_view text) {
    text = trim(text);
    const std::string word = lower(text);
    if (word == "always") return always();
    if (word == "never") return never();
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The ptr check refuses trailing text, so "0.7x" gives nothing. The negated range test also
    // refuses a parsed "nan", which value < 0.0 || value > 1.0 would accept.
    if (text.empty() || ec != std::errc() || ptr != end || !(value >= 0.0 && value <= 1.0)) return std::nullopt;
    return Fill(value);
}

bool Fill::decide(SplitMix64& rng) const {
    if (probability_ >= 1.0) return true;
    if (probability_ <= 0.0) return false;
    return rng.nextUnit() < probability_;
}

std::string Fill::describe() const {
    if (probability_ >= 1.0) return "always";
    if (probability_ <= 0.0) return "never";
    std::ostringstream os;
    // The stream's default precision is six significant digits, so 0.12345678 reads 0.123457.
    os << probability_;
    return os.str();
}

void sanitize(SimulationConfig& config, const char* network) {
    fixSeconds(config.fillDelaySeconds, network, "fill delay");
    fixSeconds(config.showSeconds, network, "show time");
}

void sanitize(UnitNetworkConfig& config) {
    sanitize(static_cast<SimulationConfig&>(config), "unit network");
    // Only non-finite amounts are replaced; a negative reward is kept.
    if (!std::isfinite(config.rewardAmount)) {
        log::warn("ads: unit network reward amount ", config.rewardAmount, " is not a number; using 0");
        config.rewardAmount = 0.0;
    }
}

void sanitize(PlacementNetworkConfig& config) {
    sanitize(static_cast<SimulationConfig&>(config), "placement network");
}

}  // namespace eng::ads
