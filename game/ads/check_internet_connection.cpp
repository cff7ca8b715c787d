#include "game/ads/check_internet_connection.hpp"

#include "engine/core/registry.hpp"
#include "engine/net/http.hpp"
#include "engine/services/build_settings.hpp"

namespace game {

static constexpr size_t kProbeChars = 80;

std::string CheckInernetConnection::GetHtmlFromUri(const std::string& resource) {
    eng::net::HttpOptions opts;
    // A bounded wait: the probe blocks the frame, so it must never block it for ever.
    double timeout = eng::BuildSettings::global().getNumber("probe.timeout_seconds");
    if (timeout > 0) {
        opts.totalTimeoutSeconds = timeout;
        opts.connectTimeoutSeconds = timeout;
    }
    opts.maxBodyBytes = 64 * 1024;
    eng::net::HttpResult r = eng::net::httpGet(resource, opts);
    if (!r.ok() || r.status < 200 || r.status > 298) return "";
    std::string out(kProbeChars, '\0');
    std::copy_n(r.body.begin(), std::min(kProbeChars, r.body.size()), out.begin());
    return out;
}

void CheckInernetConnection::CheckConnection() {
    auto& settings = eng::BuildSettings::global();
    std::string html = GetHtmlFromUri(settings.getString("probe.url"));
    if (html.empty()) {
        isConnected = false;
    } else if (html.find(settings.getString("probe.marker")) != std::string::npos) {
        isConnected = true;
    }
}

void CheckInernetConnection::registerType() {
    eng::registerType<CheckInernetConnection>("CheckInernetConnection")
        .field("isConnected", &CheckInernetConnection::isConnected)
        .action("CheckConnection", &CheckInernetConnection::CheckConnection);
}

}  // namespace game
