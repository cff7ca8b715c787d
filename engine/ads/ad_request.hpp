#pragma once
// What a load asks the unit network for: the child-directed flag and free-form string extras.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::ads {

class AdRequest {
public:
    class Builder {
    public:
        Builder& tagForChildDirectedTreatment(bool tag);
        // A second value for the same key replaces the first; an empty key is ignored.
        Builder& addExtra(std::string key, std::string value);
        AdRequest build() const;

    private:
        std::optional<bool> childDirected_;
        std::vector<std::pair<std::string, std::string>> extras_;
    };

    AdRequest() = default;

    // Unset until the builder tagged it either way.
    std::optional<bool> childDirectedTreatment() const { return childDirected_; }
    // In the order they were first added.
    const std::vector<std::pair<std::string, std::string>>& extras() const { return extras_; }
    std::optional<std::string> extra(std::string_view key) const;

private:
    std::optional<bool> childDirected_;
    std::vector<std::pair<std::string, std::string>> extras_;
};

}  // namespace eng::ads
