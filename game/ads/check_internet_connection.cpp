#include "game/ads/check_internet_connection.hpp"

#include "engine/core/registry.hpp"
#include "engine/services/build_settings.hpp"
#include "engine/ui/utf8.hpp"
#include "game/flow/build_config.hpp"

namespace game {
namespace {

constexpr size_t kProbeChars = 80;

eng::net::HttpOptions probeOptions() {
    eng::net::HttpOptions opts;
    // A bounded wait, so the worker (and a blocking caller) never waits for ever.
    double timeout = eng::BuildSettings::global().getNumber(buildkeys::ProbeTimeoutSeconds);
    if (timeout > 0) {
        opts.totalTimeoutSeconds = timeout;
        opts.connectTimeoutSeconds = timeout;
    }
    // Only the page's start matters: 80 characters take at most four bytes each. Reading stops
    // there, so a long page is not a failure.
    opts.maxBodyBytes = kProbeChars * 4;
    opts.truncateLongBody = true;
    return opts;
}

// The first 80 characters (code points, not bytes) of a good answer, padded with zero characters.
std::string firstCharacters(const eng::net::HttpResult& r) {
    if (!r.ok() || r.status < 200 || r.status > 298) return "";
    std::u32string chars = eng::ui::decodeUtf8(r.body);
    if (chars.size() > kProbeChars) chars.resize(kProbeChars);
    std::string out = eng::ui::encodeUtf8(chars);
    out.append(kProbeChars - chars.size(), '\0');
    return out;
}

}  // namespace

std::string CheckInernetConnection::GetHtmlFromUri(const std::string& resource) {
    return firstCharacters(eng::net::httpGet(resource, probeOptions()));
}

void CheckInernetConnection::CheckConnection() {
    request_ = eng::net::HttpRequest::start(eng::BuildSettings::global().getString(buildkeys::ProbeUrl), probeOptions());
}

void CheckInernetConnection::update() {
    if (request_ && request_->done()) {
        apply(firstCharacters(request_->result()));
        request_.reset();
    }
}

void CheckInernetConnection::finishProbe() {
    if (!request_) return;
    request_->wait();
    update();
}

void CheckInernetConnection::apply(const std::string& html) {
    if (html.empty()) {
        isConnected = false;
    } else if (html.find(eng::BuildSettings::global().getString(buildkeys::ProbeMarker)) != std::string::npos) {
        isConnected = true;
    }
}

void CheckInernetConnection::registerType() {
    eng::registerType<CheckInernetConnection>("CheckInernetConnection")
        .field("isConnected", &CheckInernetConnection::isConnected)
        .action("CheckConnection", &CheckInernetConnection::CheckConnection);
}

}  // namespace game
