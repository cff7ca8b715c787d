#pragma once
// One-shot connectivity probe: when first started it fetches the probe page and looks for the
// marker text in its first 80 characters. Level controllers read `isConnected` before offering a
// rewarded video. The request runs off the main thread, so a silent server never holds a frame:
// the flag keeps its value until the answer is in and is then set on the main thread.
#include <memory>
#include <string>

#include "engine/core/api.hpp"
#include "engine/net/http_request.hpp"

namespace game {

class CheckInernetConnection : public eng::Component {
public:
    bool isConnected = false;

    void start() override { CheckConnection(); }
    void update() override;
    void CheckConnection();
    // Blocking form: the first 80 characters of the page (unfilled slots are zero characters),
    // or "" when the request fails or its status is outside 200..298.
    static std::string GetHtmlFromUri(const std::string& resource);

    bool probing() const { return request_ != nullptr; }
    // Waits for the answer and applies it (tests and tools; never on a frame path).
    void finishProbe();
    static void registerType();

private:
    std::shared_ptr<eng::net::HttpRequest> request_;
    void apply(const std::string& html);
};

}  // namespace game
