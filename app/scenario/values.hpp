#pragma once
// How the scenario runner writes values and reads them from script words, and how an
// expectation compares them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"

namespace scenario {

// A query's answer: the text printed, and its number when it is one (enum fields print their
// name and compare by either).
struct Shown {
    std::string text;
    std::optional<double> number;
};

Shown show(const eng::Value& v, const eng::TypeDesc* type = nullptr);
Shown showNumber(double v, bool isFloat);
Shown showBool(bool b);

// Strict number words: the whole word, finite.
bool parseInt(const std::string& w, int& out);
bool parseNumber(const std::string& w, double& out);
// "x,y,z" (any count of numbers); false when a part is no number.
bool parseNumbers(const std::string& w, std::vector<float>& out);

// Finds the object a selector word names (for reference fields and object arguments).
using ObjectLookup = std::function<eng::GameObject*(const std::string& selector, std::string& error)>;

// A word read as a value of a field's type. False with `error` when it does not fit.
bool parseFor(const eng::TypeDesc& type, const std::string& word, const ObjectLookup& lookup, eng::Value& out,
              std::string& error);
// A word read as an action's argument.
bool parseArg(eng::ArgKind kind, const std::vector<std::string>& enumNames, const std::string& word,
              const ObjectLookup& lookup, eng::Value& out, std::string& error);

bool isComparison(const std::string& op);
// Numbers within 1e-4, vectors part by part, everything else as text.
bool compare(const Shown& actual, const std::string& op, const std::string& expected);

}  // namespace scenario
