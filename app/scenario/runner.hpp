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

    // One script command: its words, how many arguments it takes, what it checks before
    // anything runs, and what it does (a command) or answers (a query).
    struct Command;
    // The command a line's words name, and where its arguments start; nullptr with `error` when
    // there is none, or the arguments do not fit it. `asQuery`: only queries count.
    static const Command* find(const std::vector<std::string>& words, bool asQuery, size_t& from, std::string& error);

private:
    struct Error {
        std::string message;
    };
    using Words = std::vector<std::string>;
    static const std::vector<Command>& commands();
    void execute(const Line& line);
    void expectation(const Line& line);
    // Errors logged since the last look (and those the launch's teardown gathered).
    void collectErrors();
    // Judges the errors a line logged against the ones the script declared for it.
    void judgeErrors(const Line& line);
    Shown query(const Words& words);
    void launch();
    void ensureLaunched();
    void frames(long long count, double dt);
    void load(const std::string& target);
    void action(const Words& a);
    void message(const Words& a);
    void set(const Words& a);
    void spawn(const std::string& name);
    Shown text(const Words& a);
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
    size_t logSeen_ = 0;               // entries of log_ already looked at
    std::vector<std::string> logged_;  // errors logged by the line running now
    std::vector<std::string> declared_;  // errors the next line is expected to log
    int passed_ = 0;
    int failed_ = 0;
};

// Checks every line before anything runs: a known command, its argument count, and numbers that
// the command can carry out. Empty when fine, otherwise "line N: ...".
std::string checkScript(const std::vector<Line>& lines);

}  // namespace scenario
