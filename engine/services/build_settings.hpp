#pragma once
// Build configuration: typed key/value settings fixed when the program is built or started (web
// addresses, ad-unit ids, probe text, simulated network behaviour), as opposed to the player's
// stored state. The engine knows no keys: the program declares each key with its kind and
// default, then loads a flat JSON file and command-line overrides over the defaults.
//
// Every refusal (unknown key, value of the wrong kind or out of range, unreadable file) keeps the
// previous value, logs one error naming the source, the key and what was expected, and is
// returned as text. Nothing here throws. Not thread-safe: load at start-up, then only read.
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

// How often a simulated provider has something to give: always, never, or with a probability.
struct Fill {
    enum class Mode { Always, Never, Probability };
    Mode mode = Mode::Never;
    double p = 0.0;  // 1 for Always, 0 for Never, the probability otherwise

    static Fill always() { return {Mode::Always, 1.0}; }
    static Fill never() { return {Mode::Never, 0.0}; }
    static Fill probability(double p) { return {Mode::Probability, p}; }
    bool operator==(const Fill&) const = default;
};

// Allowed span of a number key; either end may be open or exclusive.
struct NumberRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExclusive = false;
    bool maxExclusive = false;

    bool contains(double v) const;
    std::string describe() const;  // e.g. "a number above 0 and at most 60"
};

// An extra test for a string key. `expected` completes "expected ..." in messages.
struct StringRule {
    std::string expected;
    std::function<bool(const std::string&)> accept;
};

class BuildSettings {
public:
    // The program's settings: the app declares and loads them at start-up, scripts read them.
    static BuildSettings& global();
    enum class Kind { String, Url, Number, Fill };

    // Each returns false (and logs an error) if the key is empty or already declared, or if the
    // default breaks the key's own rule; the key is then not declared.
    bool declareString(const std::string& key, const std::string& def, StringRule rule = {});
    bool declareUrl(const std::string& key, const std::string& def);  // http or https only
    bool declareNumber(const std::string& key, double def, NumberRange range = {});
    bool declareFill(const std::string& key, Fill def);

    // The functions below return an empty string when everything was accepted, otherwise one line
    // per refusal. Accepted keys take effect even when others in the same file are refused.

    // A flat JSON object of key -> value: strings for string and url keys, numbers for number
    // keys, "always", "never" or a number from 0 to 1 for fill keys. At most 1 MiB, nested at
    // most 16 deep; malformed JSON is refused with its line and column ("file:3:7: ...").
    std::string loadFile(const std::string& path);
    // The same from text in memory; `source` names it in messages.
    std::string loadJson(const std::string& text, const std::string& source);
    // "KEY=VALUE" (as given on a command line); VALUE is parsed as by set().
    std::string override(const std::string& assignment);
    // Parses `text` by the key's kind: strings and URLs as they are; numbers and fill values with
    // surrounding blanks ignored, fill words in any case.
    std::string set(const std::string& key, const std::string& text);
    // Why set(key, text) would be refused (one line, no "build settings:" lead and nothing
    // about what is kept), or empty if it would be accepted. Logs nothing and changes nothing.
    std::string problem(const std::string& key, const std::string& text) const;
    // Back to the declared default.
    void reset(const std::string& key);

    // Reading a key that is not declared, or with a getter of another kind, logs an error and
    // returns an empty string, 0 or Fill::never().
    std::string getString(const std::string& key) const;  // string and url keys
    double getNumber(const std::string& key) const;
    Fill getFill(const std::string& key) const;

    bool isDeclared(const std::string& key) const { return entries_.count(key) != 0; }
    std::optional<Kind> kindOf(const std::string& key) const;
    const std::vector<std::string>& keys() const { return order_; }  // in declaration order
    // What a value of the key must be, e.g. "an http or https URL".
    std::string expected(const std::string& key) const;
    // The current value as text, as set() would accept it.
    std::string valueText(const std::string& key) const;

private:
    using Value = std::variant<std::string, double, Fill>;
    struct Entry {
        Kind kind;
        Value value;
        Value def;
        NumberRange range;
        StringRule rule;
    };
    bool declare(const std::string& key, Entry entry);
    // Checks a candidate value; returns the reason it is refused, or an empty string.
    std::string check(const Entry& e, const Value& v) const;
    std::string refusal(const std::string& key, const std::optional<Value>& parsed, const std::string& given) const;
    std::string apply(const std::string& source, const std::string& key, const std::optional<Value>& parsed,
                      const std::string& given);
    std::optional<Value> parseText(const Entry& e, const std::string& text) const;
    const Entry* find(const std::string& key, const char* getter) const;

    std::map<std::string, Entry> entries_;
    std::vector<std::string> order_;
};

std::string toString(const Fill& fill);  // "always", "never" or the probability

}  // namespace eng
