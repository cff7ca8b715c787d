/*
 * Converts between UTF-8 bytes and code points. Decoding takes the length from the lead byte,
 * gathers six bits from each continuation byte and then checks the finished number; encoding
 * splits a number back the same way. Both substitute kReplacementChar for what is invalid instead
 * of reporting an error.
 */
#include "engine/ui/utf8.hpp"

namespace eng::ui {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // min is the smallest value that needs this length, which exposes overlong forms: C0 80
        // yields 0, below 0x80.
        if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
        else {  // a continuation byte or 0xF8..0xFF where a sequence should start
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        int got = 1;
        while (got < len && i + got < s.size()) {
            auto c = static_cast<unsigned char>(s[i + got]);
            // The byte that breaks the sequence is not consumed, as it may start a character: E2
            // 82 41 gives U+FFFD, then 'A'.
            if ((c & 0xC0) != 0x80) break;
            // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
            ++got;
        }
        if (got < len) {  // truncated: the bytes read so far make one replacement
            out.push_back(kReplacementChar);
            i += got;
            continue;
        }
        i += len;
        bool bad = cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(bad ? kReplacementChar : cp);
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC splits into 2, 2 and 0x2C, written as E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace eng::ui
