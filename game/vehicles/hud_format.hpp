#pragma once
// The driving HUD's number formats. Halves round to the even neighbour, as everywhere the game
// shows a rounded number.
#include <string>

namespace game::hud {

// Whole number with thousands separators: 1234.5 -> "1,234", 1235.5 -> "1,236".
std::string formatN0(double v);
// Two decimals: 0.125 -> "0.12".
std::string formatFixed2(double v);
// Metres per second as "N MPH".
std::string speedText(float metresPerSecond);
// The whole miles per hour speedText shows, and its text.
int roundedMph(float metresPerSecond);
std::string mphText(int mph);
// A stepped gearbox's gear index: 0 "R", 1 "N", otherwise the forward gear number.
std::string gearLabel(int gear);

}  // namespace game::hud
