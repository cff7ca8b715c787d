#include "engine/net/curl_global.hpp"

#include <curl/curl.h>

#include <mutex>

#include "engine/core/log.hpp"

namespace eng::net::detail {

bool ensureCurl() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        ready = rc == CURLE_OK;
        if (!ready) log::error("http: libcurl could not be initialised: ", curl_easy_strerror(rc));
        // No curl_global_cleanup: requests may still run on other threads while the process exits.
    });
    return ready;
}

}  // namespace eng::net::detail
