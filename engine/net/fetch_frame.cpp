/*
 * Validates a complete frame and copies it into an HttpResult only once every check has passed.
 * The three header numbers are read in order from one view that shrinks past each terminator, and
 * the sizes they announce must then account for exactly the bytes after the header.
 */
#include "engine/net/fetch_frame.hpp"

#include <charconv>

namespace eng::net::fetchframe {
namespace {

// One plain decimal (no sign, no spaces, no leading zeros past a lone "0") that fits.
bool readNumber(std::string_view& rest, char terminator, unsigned long long& value) {
    std::size_t end = rest.find(terminator);
    if (end == std::string_view::npos || end == 0) return false;
    std::string_view digits = rest.substr(0, end);
    if (digits.size() > 1 && digits[0] == '0') return false;
    // An overflow shows in ec, while a stray character stops the parse early: "12a" leaves ptr at
    // the 'a', short of the end.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
    rest.remove_prefix(end + 1);
    return true;
}

}  // namespace

std::string parse(std::string_view frame, std::size_t maxBodyBytes, HttpResult& out) {
    std::size_t newline = frame.find('\n');
    if (newline == std::string_view::npos || newline >= kMaxHeaderBytes) return "no header line";
    // The newline stays in the view because it is the terminator readNumber looks for after the
    // last number.
    std::string_view head = frame.substr(0, newline + 1);
    if (head.substr(0, kMagic.size()) != kMagic || head.size() <= kMagic.size() || head[kMagic.size()] != ' ')
        return "unknown header";
    head.remove_prefix(kMagic.size() + 1);
    unsigned long long status = 0, errorBytes = 0, bodyBytes = 0;
    if (!readNumber(head, ' ', status) || !readNumber(head, ' ', errorBytes) || !readNumber(head, '\n', bodyBytes))
        return "bad numbers in the header";
    if (status != 0 && (status < 100 || status > 999)) return "status out of range";
    if (errorBytes > kMaxErrorBytes) return "error text too long";
    if (bodyBytes > maxBodyBytes) return "body larger than asked for";
    // Exactly one of the two may be present: 200 with 0 error bytes passes, 200 with 12 does not.
    if ((status == 0) != (errorBytes != 0)) return "status and error text disagree";
    if (status == 0 && bodyBytes != 0) return "body without an answer";
    std::string_view rest = frame.substr(newline + 1);
    // The first test keeps the unsigned subtraction from wrapping round.
    if (rest.size() < errorBytes || rest.size() - errorBytes != bodyBytes) return "length does not match the header";
    out.status = static_cast<long>(status);
    out.error.assign(rest.substr(0, errorBytes));
    out.body.assign(rest.substr(errorBytes));
    return {};
}

}  // namespace eng::net::fetchframe
