#pragma once
// Small helpers for the data files' messages: how a JSON value is described and how a JSON path
// is written ("$.objects[2].components[0].fields.speed").
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

}  // namespace eng::data::jsontext
