#pragma once
// Internal to engine/net: libcurl's process-wide set-up, done once before the first use.
namespace eng::net::detail {
// Thread-safe; returns false (and has logged why) if libcurl could not be initialised.
bool ensureCurl();
}  // namespace eng::net::detail
