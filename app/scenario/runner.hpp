#pragma once
// The scenario runner: executes a script (docs/scenarios.md) against the game, headless. Query
// lines print their value; expectations print a FAIL line when they do not hold; the run ends
// with "N passed, N failed". Exit status: 0 when every expectation held, 1 when one failed, 2
// when the script is malformed or a command failed (the message names the line).
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "app/scenario/script.hpp"
#include "app/scenario/values.hpp"
#include "engine/core/log.hpp"

namespace scenario {

using eng::Value;

class Runner {
public:
    Runner(app::GameApp& app, std::ostream& out, std::ostream& err);
    ~Runner();
    // Runs the script text; `folder` is where relative paths in it (assets DIR) start.
    int run(const std::string& text, const std::string& folder);

private:
    struct Error {
        std::string message;
    };
    void execute(const Line& line);
    Shown query(const std::vector<std::string>& q);
    void launch();
    void ensureLaunched();
    void frames(int count, double dt);
    eng::Engine& engine();
    eng::GameObject* object(const std::string& selector);
    eng::Component* component(eng::GameObject& obj, const std::string& selector, const std::string& typeName);
    // Follows TYPE.FIELD[.FIELD...] from `obj`: the value and its declared type.
    Value fieldValue(eng::GameObject& obj, const std::string& selector, const std::string& dotted,
                     const eng::TypeDesc*& type);
    ObjectLookup lookup();
    [[noreturn]] void fail(const std::string& message) const { throw Error{message}; }

    app::GameApp& app_;
    std::ostream& out_;
    std::ostream& err_;
    std::string folder_;
    std::unique_ptr<eng::log::Capture> log_;
    int passed_ = 0;
    int failed_ = 0;
};

// Checks every line's command and argument count before anything runs. Empty when fine,
// otherwise "line N: ...".
std::string checkScript(const std::vector<Line>& lines);

}  // namespace scenario
