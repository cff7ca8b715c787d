/*
 * Builds requests by collecting the flag and extras in a builder, then copying them out. The
 * builder keeps its contents, so it can be changed and built again.
 */
#include "engine/ads/ad_request.hpp"

#include "engine/core/log.hpp"

namespace eng::ads {

AdRequest::Builder& AdRequest::Builder::tagForChildDirectedTreatment(bool tag) {
    childDirected_ = tag;
    return *this;
}

AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
    if (key.empty()) {
        log::warn("ads: request extra with an empty key ignored");
        return *this;
    }
    // Replacing in place keeps the key's first position: adding a=1, b=2, a=3 leaves a=3, b=2.
    for (auto& [k, v] : extras_) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    extras_.emplace_back(std::move(key), std::move(value));
    return *this;
}

AdRequest AdRequest::Builder::build() const {
    AdRequest request;
    request.childDirected_ = childDirected_;
    request.extras_ = extras_;
    return request;
}

std::optional<std::string> AdRequest::extra(std::string_view key) const {
    for (const auto& [k, v] : extras_)
        if (k == key) return v;
    return std::nullopt;
}

}  // namespace eng::ads
