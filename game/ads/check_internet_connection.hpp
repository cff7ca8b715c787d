#pragma once
// One-shot connectivity probe: when first started it fetches the probe page and looks for the
// marker text in its first 80 characters. Level controllers read `isConnected` before offering a
// rewarded video.
#include <string>

#include "engine/core/api.hpp"

namespace game {

class CheckInernetConnection : public eng::Component {
public:
    bool isConnected = false;

    void start() override { CheckConnection(); }
    void CheckConnection();
    // The first 80 characters of the page (unfilled slots are zero characters), or "" when the
    // request fails or its status is outside 200..298. Blocks for at most the probe's time-out.
    static std::string GetHtmlFromUri(const std::string& resource);
    static void registerType();
};

}  // namespace game
