/*
 * Builds the display strings for numbers, speeds and gears; non-finite input is shown as zero.
 */
#include "game/vehicles/hud_format.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/math.hpp"

namespace game::hud {

namespace {
constexpr double kMphPerMetrePerSecond = 2.23694;
}

std::string formatN0(double v) {
    if (!std::isfinite(v)) return "0";
    double r = eng::roundHalfEven(v);
    // The sign is taken after rounding, so -0.4 gives "0" and not "-0".
    bool negative = r < 0;
    std::string digits = std::to_string(static_cast<long long>(std::fabs(r)));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one with
        // 6 left and one with 3, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string formatFixed2(double v) {
    if (!std::isfinite(v)) return "0.00";
    // Ties go to the even hundredth: 0.125 becomes 12.5, then 12, and prints 0.12.
    double hundredths = eng::roundHalfEven(v * 100.0);
    if (hundredths == 0) hundredths = 0;  // no "-0.00"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", hundredths / 100.0);
    return buf;
}

int roundedMph(float metresPerSecond) {
    // 10 metres per second is 22.3694, shown as 22.
    double mph = static_cast<double>(metresPerSecond) * kMphPerMetrePerSecond;
    return eng::roundToInt(std::isfinite(mph) ? mph : 0.0);
}

std::string mphText(int mph) { return std::to_string(mph) + " MPH"; }

std::string speedText(float metresPerSecond) { return mphText(roundedMph(metresPerSecond)); }

std::string gearLabel(int gear) {
    if (gear == 0) return "R";
    if (gear == 1) return "N";
    // Forward gears start at 2, which is labelled "1".
    return std::to_string(gear - 1);
}

}  // namespace game::hud
