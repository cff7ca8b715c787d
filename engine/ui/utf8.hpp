#pragma once
// UTF-8 to code points. Broken input never fails: every malformed sequence (stray continuation
// byte, truncated sequence, overlong form, surrogate, value past U+10FFFF) becomes one U+FFFD.
#include <string>
#include <string_view>

namespace eng::ui {

inline constexpr char32_t kReplacementChar = 0xFFFD;
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

}  // namespace eng::ui
