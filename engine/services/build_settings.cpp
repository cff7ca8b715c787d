/*
 * Keeps a table of typed settings, each declared with a default and a rule, and lets text,
 * KEY=VALUE overrides and JSON change them. Every source first turns its input into a Value, or
 * into nothing if it does not fit the kind, and passes it to apply, which stores it only if
 * refusal finds no fault. A refused value leaves the old one in place and comes back as a message;
 * an empty string means success. Keys must be declared before anything is set or loaded, because
 * unknown keys are refused.
 */
#include "engine/services/build_settings.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/data/json_text.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/net/url.hpp"

namespace eng {

BuildSettings& BuildSettings::global() {
    // Made on the first call, so code that runs during static initialisation can already declare
    // keys.
    static BuildSettings settings;
    return settings;
}
namespace {

// Build settings are a few hundred bytes of one flat object; anything nested deeper than a
// value or two is refused whole before the parser sees it.
const data::LoadLimits kLimits{.maxBytes = 1u << 20, .maxNesting = 16};
constexpr std::size_t kMaxShown = 80;  // of a refused value, in messages

// The shared parse reports the parser's own line and column, which name column 0 when the bad
// token ends a line. The place is counted here instead from the byte where parsing stopped:
// "<source>:3:11: malformed JSON: syntax error ...", first as in a compiler's messages.
std::string placed(const std::string& source, const std::string& text, const std::string& why) {
    const std::string lead = "malformed JSON: ";
    // Other failures, such as a limit exceeded, have no place in the text and only get the source
    // in front.
    if (why.rfind(lead, 0) != 0) return source + ": " + why;
    std::size_t byte = 0;
    try {
        nlohmann::json again = nlohmann::json::parse(text);  // within the limits already: only its error is wanted
        (void)again;
    } catch (const nlohmann::json::parse_error& e) {
        byte = e.byte;
    } catch (const nlohmann::json::exception&) {
        return source + ": " + why;  // a number out of range: the parser gives no place
    }
    std::size_t line = 1, column = 0;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
            ++column;  // characters, not the bytes of UTF-8 sequences
        }
    }
    std::string what = why.substr(lead.size());
    if (auto colon = what.find(": "); what.rfind("parse error", 0) == 0 && colon != std::string::npos)
        what = what.substr(colon + 2);  // "parse error at line 3, column 0: " says it worse
    return source + ":" + std::to_string(line) + ":" + std::to_string(column + 1) + ": " + lead + what;
}

// Gives the shortest text that reads back as the same double, so 0.1 shows as 0.1, whatever the
// locale.
std::string formatNumber(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string trim(const std::string& s) {
    auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Accepts a number only if it fills the whole text apart from blanks around it: " 2.5 " is 2.5,
// while "5px", "+5" and "1e999" give nothing.
std::optional<double> parseNumber(const std::string& text) {
    std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    double v = 0.0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars also reads "inf" and "nan", so finiteness needs its own test.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A refused value as it appears in a message: quoted, control characters escaped, shortened.
std::string shown(const std::string& text) {
    // The replace handler matters: by default dump throws on invalid UTF-8, and refused text may
    // contain it.
    std::string out = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The cut removes the closing quote, so it is put back after the dots.
    if (out.size() > kMaxShown) out = out.substr(0, kMaxShown) + "...\"";
    return out;
}
std::string shown(const nlohmann::json& value) {
    std::string out = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // No quote is added here, since the value may be a number, an array or an object.
    if (out.size() > kMaxShown) out = out.substr(0, kMaxShown) + "...";
    return out;
}

const char* kindName(BuildSettings::Kind k) {
    switch (k) {
        case BuildSettings::Kind::String: return "string";
        case BuildSettings::Kind::Url: return "url";
        case BuildSettings::Kind::Number: return "number";
        case BuildSettings::Kind::Fill: return "fill";
    }
    return "?";
}

}  // namespace

// An infinite bound leaves its side open, as every finite number passes the comparison with it.
// Infinity and NaN are outside any range, even an unbounded one.
bool NumberRange::contains(double v) const {
    if (!std::isfinite(v)) return false;
    if (minExclusive ? !(v > min) : !(v >= min)) return false;
    if (maxExclusive ? !(v < max) : !(v <= max)) return false;
    return true;
}

// Words the range for messages, leaving out a side with no finite bound. From 0 to 1 inclusive
// reads "a number from 0 to 1"; with 0 excluded it becomes "a number above 0 and at most 1".
std::string NumberRange::describe() const {
    const bool hasMin = std::isfinite(min), hasMax = std::isfinite(max);
    if (!hasMin && !hasMax) return "a number";
    if (hasMin && hasMax && !minExclusive && !maxExclusive)
        return "a number from " + formatNumber(min) + " to " + formatNumber(max);
    std::string lo = minExclusive ? "above " + formatNumber(min) : "at least " + formatNumber(min);
    std::string hi = maxExclusive ? "below " + formatNumber(max) : "at most " + formatNumber(max);
    if (hasMin && hasMax) return "a number " + lo + " and " + hi;
    // With a single bound the wording depends on it: "a number of at least 1", but "a number above
    // 0".
    const bool inclusive = hasMin ? !minExclusive : !maxExclusive;
    return std::string(inclusive ? "a number of " : "a number ") + (hasMin ? lo : hi);
}

std::string toString(const Fill& fill) {
    switch (fill.mode) {
        case Fill::Mode::Always: return "always";
        case Fill::Mode::Never: return "never";
        case Fill::Mode::Probability: return formatNumber(fill.p);
    }
    return "?";
}

// Adds a key, or logs and returns false without changing the table. Declaring a key twice keeps
// the first declaration and its current value.
bool BuildSettings::declare(const std::string& key, Entry entry) {
    // override splits at the first '=', so a key containing one could never be reached that way.
    if (key.empty() || key.find('=') != std::string::npos) {
        log::error("build settings: cannot declare key \"", key, "\": a key is non-empty and has no '='");
        return false;
    }
    if (entries_.count(key)) {
        log::error("build settings: key \"", key, "\" is declared twice");
        return false;
    }
    // The default has to pass the same check as later values, so a setting is valid from the start
    // and reset needs no check.
    if (std::string why = check(entry, entry.def); !why.empty()) {
        log::error("build settings: default of \"", key, "\" refused: ", why);
        return false;
    }
    entry.value = entry.def;
    entries_.emplace(key, std::move(entry));
    order_.push_back(key);
    return true;
}

bool BuildSettings::declareString(const std::string& key, const std::string& def, StringRule rule) {
    // The empty second member is the current value, which declare fills from the default.
    return declare(key, Entry{Kind::String, {}, def, {}, std::move(rule)});
}

bool BuildSettings::declareUrl(const std::string& key, const std::string& def) {
    return declare(key, Entry{Kind::Url, {}, def, {}, {}});
}

bool BuildSettings::declareNumber(const std::string& key, double def, NumberRange range) {
    return declare(key, Entry{Kind::Number, {}, def, range, {}});
}

bool BuildSettings::declareFill(const std::string& key, Fill def) {
    return declare(key, Entry{Kind::Fill, {}, def, {}, {}});
}

std::string BuildSettings::expected(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return {};
    const Entry& e = it->second;
    switch (e.kind) {
        case Kind::String: return e.rule.expected.empty() ? "a string" : e.rule.expected;
        case Kind::Url: return "an http or https URL";
        case Kind::Number: return e.range.describe();
        case Kind::Fill: return "\"always\", \"never\" or a probability from 0 to 1";
    }
    return {};
}

std::optional<BuildSettings::Kind> BuildSettings::kindOf(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second.kind;
}

// Tells why a value does not suit the entry, or returns an empty string if it does. The value must
// hold the type that belongs to the kind, so a string is refused for a Number key even if it
// spells a number; converting text is parseText's work.
std::string BuildSettings::check(const Entry& e, const Value& v) const {
    switch (e.kind) {
        case Kind::String: {
            const auto* s = std::get_if<std::string>(&v);
            if (!s) return "expected a string";
            // A rule without an accept function takes any string.
            if (e.rule.accept && !e.rule.accept(*s)) return "expected " + e.rule.expected;
            return {};
        }
        case Kind::Url: {
            const auto* s = std::get_if<std::string>(&v);
            if (!s) return "expected an http or https URL";
            if (std::string problem = net::webUrlProblem(*s); !problem.empty())
                return "expected an http or https URL (" + problem + ")";
            return {};
        }
        case Kind::Number: {
            const auto* d = std::get_if<double>(&v);
            if (!d || !e.range.contains(*d)) return "expected " + e.range.describe();
            return {};
        }
        case Kind::Fill: {
            const auto* f = std::get_if<Fill>(&v);
            const char* want = "expected \"always\", \"never\" or a probability from 0 to 1";
            if (!f) return want;
            // The number p counts only in Probability mode; always and never pass whatever it
            // holds.
            if (f->mode == Fill::Mode::Probability && !(std::isfinite(f->p) && f->p >= 0.0 && f->p <= 1.0)) return want;
            return {};
        }
    }
    return "unknown kind";
}

// Converts text to the entry's kind without applying its rule or range. With a range of 0 to 1,
// "2" becomes the number 2 here and is refused later by check, while "abc" already gives nothing.
std::optional<BuildSettings::Value> BuildSettings::parseText(const Entry& e, const std::string& text) const {
    switch (e.kind) {
        case Kind::String:
        // Taken as it stands, blanks included, because they may be part of a string; the other
        // kinds trim.
        case Kind::Url: return Value(text);
        case Kind::Number: {
            if (auto d = parseNumber(text)) return Value(*d);
            return std::nullopt;
        }
        case Kind::Fill: {
            std::string t = trim(text);
            // Makes "Always" and "NEVER" work. The exponent letter of a number survives this, as
            // 1E-3 and 1e-3 read the same.
            std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (t == "always") return Value(Fill::always());
            if (t == "never") return Value(Fill::never());
            if (auto d = parseNumber(t)) return Value(Fill::probability(*d));
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Builds the reason for refusing a value, or an empty string if it may be stored. With a range of
// 0 to 1 on key scale, the text 2 gives: "scale": expected a number from 0 to 1, got "2". It
// changes and logs nothing, so problem can use it for a trial.
std::string BuildSettings::refusal(const std::string& key, const std::optional<Value>& parsed,
                                   const std::string& given) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return "unknown key " + shown(key);  // a file's key may hold anything
    // Without a parsed value there is nothing to check, so the message states what the key takes.
    std::string problem = parsed ? check(it->second, *parsed) : "expected " + expected(key);
    if (problem.empty()) return {};
    return "\"" + key + "\": " + problem + ", got " + given;
}

std::string BuildSettings::apply(const std::string& source, const std::string& key, const std::optional<Value>& parsed,
                                 const std::string& given) {
    std::string why = refusal(key, parsed, given);
    if (why.empty()) {
        // An empty reason implies that the key exists and that parsed holds a value, so neither is
        // tested again.
        entries_.find(key)->second.value = *parsed;
        return {};
    }
    if (auto it = entries_.find(key); it == entries_.end()) {
        why += "; refused";
    } else {
        // Strings and URLs are quoted and shortened like the refused value; numbers and fills are
        // short and appear bare.
        const bool textual = it->second.kind == Kind::String || it->second.kind == Kind::Url;
        why += "; keeping " + (textual ? shown(valueText(key)) : valueText(key));
    }
    std::string message = "build settings: " + source + ": " + why;
    log::error(message);
    return message;
}

// Answers whether set would take the text, with the same reason but without storing or logging it.
std::string BuildSettings::problem(const std::string& key, const std::string& text) const {
    auto it = entries_.find(key);
    std::optional<Value> parsed;
    if (it != entries_.end()) parsed = parseText(it->second, text);
    return refusal(key, parsed, shown(text));
}

std::string BuildSettings::set(const std::string& key, const std::string& text) {
    auto it = entries_.find(key);
    std::optional<Value> parsed;
    if (it != entries_.end()) parsed = parseText(it->second, text);
    return apply("set", key, parsed, shown(text));
}

// Splits at the first '=' only, so "name=a=b" sets name to "a=b". Blanks around the key are
// dropped but those in the value are kept, so "name = x" gives a String key the text " x".
std::string BuildSettings::override(const std::string& assignment) {
    auto eq = assignment.find('=');
    // Without an '=' this takes the whole text as the key, which the test below then refuses.
    std::string key = trim(assignment.substr(0, eq));
    if (eq == std::string::npos || key.empty()) {
        std::string message = "build settings: override " + shown(assignment) + ": expected KEY=VALUE";
        log::error(message);
        return message;
    }
    std::string text = assignment.substr(eq + 1);
    auto it = entries_.find(key);
    std::optional<Value> parsed;
    if (it != entries_.end()) parsed = parseText(it->second, text);
    return apply("override", key, parsed, shown(text));
}

void BuildSettings::reset(const std::string& key) {
    auto it = entries_.find(key);
    if (it != entries_.end()) it->second.value = it->second.def;
}

// Text that does not parse, or is not an object, loads nothing. After that each key stands alone:
// a refused one keeps its old value while the others are still stored, so a non-empty result can
// mean that part of the file took effect.
std::string BuildSettings::loadJson(const std::string& text, const std::string& source) {
    nlohmann::json doc;
    if (std::string why = data::jsontext::parseWithin(text, kLimits, doc); !why.empty()) {
        std::string message = "build settings: " + placed(source, text, why) + "; nothing loaded";
        log::error(message);
        return message;
    }
    if (!doc.is_object()) {
        std::string message = "build settings: " + source + ": expected a JSON object of key -> value, got " +
                              std::string(doc.type_name()) + "; nothing loaded";
        log::error(message);
        return message;
    }
    std::string errors;
    for (auto& [key, value] : doc.items()) {
        // Stays empty for an unknown key or a JSON type that does not fit, and apply turns that
        // into the message. Types are strict here: the JSON string "5" is refused for a Number
        // key, though set accepts that text.
        std::optional<Value> parsed;
        if (auto it = entries_.find(key); it != entries_.end()) {
            switch (it->second.kind) {
                case Kind::String:
                case Kind::Url:
                    if (value.is_string()) parsed = Value(value.get<std::string>());
                    break;
                case Kind::Number:
                    if (value.is_number()) parsed = Value(value.get<double>());
                    break;
                case Kind::Fill:
                    // A fill may be a bare number or a string, so 0.5, "0.5" and "always" all
                    // work.
                    if (value.is_number()) parsed = Value(Fill::probability(value.get<double>()));
                    else if (value.is_string()) parsed = parseText(it->second, value.get<std::string>());
                    break;
            }
        }
        std::string err = apply(source, key, parsed, shown(value));
        // One line for each refused key, with no line break at the end.
        if (!err.empty()) errors += (errors.empty() ? "" : "\n") + err;
    }
    return errors;
}

std::string BuildSettings::loadFile(const std::string& path) {
    std::string text, error;
    // A regular file of bounded size only: a FIFO or device here would block or never end.
    if (!data::readTextFile(path, kLimits.maxBytes, text, error)) {
        std::string message = "build settings: " + error + "; nothing loaded";
        log::error(message);
        return message;
    }
    // The path serves as the source name, so messages point into the file.
    return loadJson(text, path);
}

// Looks up a key for the getters, whose name goes into the log line. An undeclared key is logged
// as an error and gives null, and the getter then returns its neutral value.
const BuildSettings::Entry* BuildSettings::find(const std::string& key, const char* getter) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        log::error("build settings: ", getter, "(\"", key, "\"): key not declared");
        return nullptr;
    }
    return &it->second;
}

std::string BuildSettings::getString(const std::string& key) const {
    const Entry* e = find(key, "getString");
    if (!e) return {};
    // Url settings hold a string as well, so this getter serves both kinds.
    if (const auto* s = std::get_if<std::string>(&e->value)) return *s;
    log::error("build settings: getString(\"", key, "\"): key is of kind ", kindName(e->kind));
    return {};
}

double BuildSettings::getNumber(const std::string& key) const {
    const Entry* e = find(key, "getNumber");
    if (!e) return 0.0;
    if (const auto* d = std::get_if<double>(&e->value)) return *d;
    log::error("build settings: getNumber(\"", key, "\"): key is of kind ", kindName(e->kind));
    // The same 0 as for an undeclared key; only the log tells it from a setting that really is 0.
    return 0.0;
}

Fill BuildSettings::getFill(const std::string& key) const {
    const Entry* e = find(key, "getFill");
    // An undeclared key or one of another kind reads as never.
    if (!e) return Fill::never();
    if (const auto* f = std::get_if<Fill>(&e->value)) return *f;
    log::error("build settings: getFill(\"", key, "\"): key is of kind ", kindName(e->kind));
    return Fill::never();
}

// The current value as text, in a form that set reads back to the same value. Unlike the getters
// it takes any kind and does not log an unknown key, which gives an empty string.
std::string BuildSettings::valueText(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return {};
    const Value& v = it->second.value;
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) return formatNumber(*d);
    return toString(std::get<Fill>(v));
}

}  // namespace eng
