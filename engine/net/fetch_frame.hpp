#pragma once
// The fetcher's answer on its standard output, which httpGet parses. One header line, then the
// error text and the body as raw bytes:
//
//   "fetch/1 <status> <error bytes> <body bytes>\n" <error text> <body>
//
// Numbers are plain decimals. Either an answer came (status 100..999, no error text) or none did
// (status 0, an error text, no body). Nothing may follow the body. Header-only on the writing
// side, so the fetcher program needs nothing from the engine but this file.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/net/http.hpp"

namespace eng::net::fetchframe {

inline constexpr std::string_view kMagic = "fetch/1";
inline constexpr std::size_t kMaxHeaderBytes = 64;   // magic and three numbers fit easily
inline constexpr std::size_t kMaxErrorBytes = 1024;  // longer error texts are cut by the writer

inline std::string header(long status, std::size_t errorBytes, std::size_t bodyBytes) {
    return std::string(kMagic) + ' ' + std::to_string(status) + ' ' + std::to_string(errorBytes) + ' ' +
           std::to_string(bodyBytes) + '\n';
}

// The most output a sound answer with a body of at most `maxBodyBytes` can take.
inline std::size_t maxFrameBytes(std::size_t maxBodyBytes) {
    constexpr std::size_t overhead = kMaxHeaderBytes + kMaxErrorBytes;
    return maxBodyBytes > static_cast<std::size_t>(-1) - overhead ? static_cast<std::size_t>(-1)
                                                                    : maxBodyBytes + overhead;
}

// Reads a whole frame into `out`. Returns an empty string when it is sound, else what is wrong
// (and leaves `out` untouched).
std::string parse(std::string_view frame, std::size_t maxBodyBytes, HttpResult& out);

}  // namespace eng::net::fetchframe
