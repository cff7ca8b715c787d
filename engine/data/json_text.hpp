#pragma once
// Small helpers for the data files' messages: how a JSON value is described and how a JSON path
// is written ("$.objects[2].components[0].fields.speed").
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/data/scene_loader.hpp"

namespace eng::data::jsontext {

using json = nlohmann::json;

inline std::string quoteText(const std::string& s, size_t max = 60) {
    std::string shown = s.size() > max ? s.substr(0, max) + "..." : s;
    return json(shown).dump(-1, ' ', false, json::error_handler_t::replace);
}

inline std::string found(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "the number " + j.dump();
        case json::value_t::string: return "the text " + quoteText(j.get<std::string>());
        case json::value_t::array: return "a list of " + std::to_string(j.size());
        case json::value_t::object: return "an object";
        default: return "something else";
    }
}

inline bool identifierLike(const std::string& k) {
    if (k.empty() || std::isdigit(static_cast<unsigned char>(k[0]))) return false;
    for (unsigned char c : k)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

inline std::string keyPath(const std::string& base, const std::string& key) {
    if (identifierLike(key)) return base + "." + key;
    return base + "[" + quoteText(key, 80) + "]";
}
inline std::string indexPath(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

inline std::string joinNames(const std::vector<std::string>& names, size_t max = 12) {
    std::string out;
    for (size_t i = 0; i < names.size() && i < max; ++i) out += (i ? ", " : "") + names[i];
    if (names.size() > max) out += ", ...";
    return out;
}

inline bool hasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Arrays and objects nested deeper than the limit are refused before the parser sees them (a
// recursive parser would otherwise go as deep as the file asks).
inline bool nestingWithin(const std::string& text, int max) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Parses a whole data file within the limits. Returns "" with `out` set, or what is wrong (for
// the "$" path of the file's one message).
inline std::string parseWithin(const std::string& text, const LoadLimits& limits, json& out) {
    if (text.size() > limits.maxBytes) return "the file is larger than " + std::to_string(limits.maxBytes) + " bytes";
    if (!nestingWithin(text, limits.maxNesting))
        return "lists and objects are nested more than " + std::to_string(limits.maxNesting) + " deep";
    try {
        out = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." -> from "parse error".
        if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        return "malformed JSON: " + what;
    } catch (const json::exception& e) {
        // A number too large for any type is refused while parsing, as out_of_range, not parse_error.
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        return "malformed JSON: " + what;
    }
    return {};
}

}  // namespace eng::data::jsontext
