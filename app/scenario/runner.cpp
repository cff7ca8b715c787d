/*
 * Plays a script against the game and counts which expectations held. The run method checks the
 * whole text through find before executing its first line, so a mistyped last line stops the
 * script before the game is touched. Then execute looks each line up again in one table and calls
 * its act or answer, launching the game when a line first needs it. A call to fail abandons the
 * run, while a failed expectation is counted and the script goes on. After a line, the errors
 * logged meanwhile are weighed against those that earlier 'expect error' lines declared.
 */
#include "app/scenario/runner.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>

#include "app/engine_bridge.hpp"
#include "app/scenario/selector.hpp"
#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace scenario {

// One row of the command table. A command fills act and a query fills answer; 'expect' fills
// neither, because execute handles it before it would call them. Calling an empty std::function
// throws, so a new row needs the one that matches its query flag.
struct Runner::Command {
    const char* name;  // one word, or two ("prefs get-int")
    // Queries can stand inside 'expect' and print their answer when used as a line of their own.
    bool query;
    int minArgs;
    int maxArgs;  // -1: any
    // Checks the arguments before anything runs: empty when fine.
    std::function<std::string(const Words&)> check;
    std::function<void(Runner&, const Words&)> act;      // commands
    std::function<Shown(Runner&, const Words&)> answer;  // queries
};

namespace {

constexpr double kDefaultDt = 1.0 / 60.0;
// Frame times are divisors in secondsToFrames, so the lower bound also keeps zero and negative
// values out of that division.
constexpr double kShortestFrame = 1e-6;
// The longest frame the engine runs; a longer one is clamped, so a script cannot ask for it.
const double kLongestFrame = eng::TimeState{}.maximumDeltaTime;

// Keeps empty pieces: "A..b" gives "A", "", "b", and an empty string gives one empty piece, so the
// result has at least one element. At the last piece dot is npos and the length runs past the end,
// which substr cuts to what is left.
std::vector<std::string> splitDots(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        out.push_back(s.substr(start, dot - start));
        if (dot == std::string::npos) return out;
        start = dot + 1;
    }
}

// Returns the first live component, in the object's own order, whose type registers the field, or
// null. With two candidates the earlier one wins, so the order of components decides what a dotted
// path reaches.
eng::Component* componentWithField(eng::GameObject& o, const std::string& field) {
    for (auto& c : o.components())
        if (!c->life().destroyed && c->typeInfo() && c->typeInfo()->field(field)) return c.get();
    return nullptr;
}

// ---- argument checks, run on the whole script before anything runs ----

bool parseFloatWord(const std::string& w, double& out) { return parseNumber(w, out) && std::fabs(out) <= FLT_MAX; }

// Looks at the first dot only: "A.b" and "A.b.c" pass, while "A", ".b" and "A." are refused.
// Longer paths are left for the command itself to follow or reject.
std::string needsDotted(const char* cmd, const std::string& f, const char* what) {
    size_t dot = f.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == f.size())
        return std::string("'") + cmd + "' needs TYPE." + what + ", found '" + f + "'";
    return {};
}

std::string checkFrameTime(const std::string& w, double& dt) {
    if (!parseNumber(w, dt) || dt < kShortestFrame || dt > kLongestFrame)
        return "the frame time must be from 0.000001 to " + eng::formatFloat(static_cast<float>(kLongestFrame)) +
               " seconds (the engine's longest frame), found '" + w + "'";
    return {};
}

// The frames `seconds T [DT]` runs, or an error when they cannot be counted.
std::string secondsToFrames(const std::vector<std::string>& a, long long& frames) {
    // An omitted DT means 1/60 s here, and the 'seconds' command starts from the same default when
    // it runs. The two must agree, or the counted frames would not add up to the time asked for.
    double t = 0, dt = kDefaultDt;
    if (!parseNumber(a[0], t) || t < 0) return "'seconds' needs a time from 0, found '" + a[0] + "'";
    if (a.size() == 2)
        if (std::string e = checkFrameTime(a[1], dt); !e.empty()) return e;
    // Rounds up so that the frames cover the whole time: 0.02 s at 1/60 s is 1.2 and becomes 2
    // frames. The 1e-9 absorbs division noise, so a quotient a hair above 60 stays 60 instead of
    // becoming 61.
    double n = std::ceil(t / dt - 1e-9);
    // Must come before the cast below, since converting a double that does not fit the integer
    // type is undefined.
    if (n > INT_MAX)
        return "'seconds " + a[0] + "' makes more than " + std::to_string(INT_MAX) + " frames of " + eng::formatFloat(static_cast<float>(dt)) + " s";
    // With a time of 0 the value under ceil is slightly negative; the maximum guarantees that the
    // count is never below 0.
    frames = std::max(0LL, static_cast<long long>(n));
    return {};
}

std::string checkVector(const char* cmd, const std::string& w) {
    std::vector<float> v;
    if (!parseNumbers(w, v) || v.size() != 3) return std::string("'") + cmd + "' needs a vector x,y,z within the float range, found '" + w + "'";
    return {};
}

std::string checkInt(const std::string& what, const std::string& w) {
    int i = 0;
    if (!parseInt(w, i)) return what + " needs an integer within the int range, found '" + w + "'";
    return {};
}

// The range test lets the commands cast the parsed double to float later without overflow. NaN
// fails the comparison with FLT_MAX and is refused too.
std::string checkFloat(const std::string& what, const std::string& w) {
    double d = 0;
    if (!parseFloatWord(w, d)) return what + " needs a number within the float range, found '" + w + "'";
    return {};
}

}  // namespace

// The table is built on the first call and lives until the program ends, so find can hand out
// pointers into it. The act and answer functions parse their words again and ignore the parse
// result, because find has already run the row's check on the same words. Loosening a check
// therefore means handling the failure in the function as well.
const std::vector<Runner::Command>& Runner::commands() {
    using W = const Words&;
    static const std::vector<Command> table = {
        // ---- commands ----
        {"launch", false, 0, 0, {}, [](Runner& r, W) { r.launch(); }, {}},
        {"load", false, 1, 1,
         [](W a) -> std::string {
             int n = 0;
             // A lone "#" is taken as a scene name, as it is in Runner::load; the two tests must
             // stay the same. "#3" is an index, and "#x" or "#-1" is refused here.
             if (a[0].size() > 1 && a[0][0] == '#' && (!parseInt(a[0].substr(1), n) || n < 0))
                 return "'load #INDEX' needs a build index, found '" + a[0] + "'";
             return {};
         },
         [](Runner& r, W a) { r.load(a[0]); }, {}},
        {"frames", false, 1, 2,
         [](W a) -> std::string {
             int n = 0;
             double dt = 0;
             double d = 0;
             // Gives a whole number that is merely too large, such as 3000000000, its own message.
             // A value like 2.5 falls through to the next test.
             if (!parseInt(a[0], n) && parseNumber(a[0], d) && d > INT_MAX && std::floor(d) == d)
                 return "'frames' runs at most " + std::to_string(INT_MAX) + " frames, found '" + a[0] + "'";
             if (!parseInt(a[0], n) || n < 0) return "'frames' needs a count of frames from 0, found '" + a[0] + "'";
             return a.size() == 2 ? checkFrameTime(a[1], dt) : std::string();
         },
         [](Runner& r, W a) {
             int n = 0;
             double dt = kDefaultDt;
             parseInt(a[0], n);
             if (a.size() == 2) parseNumber(a[1], dt);
             r.frames(n, dt);
         },
         {}},
        {"seconds", false, 1, 2,
         [](W a) {
             long long n = 0;
             return secondsToFrames(a, n);
         },
         [](Runner& r, W a) {
             long long n = 0;
             double dt = kDefaultDt;
             secondsToFrames(a, n);
             // The frame time is parsed once more because secondsToFrames hands back only the
             // count.
             if (a.size() == 2) parseNumber(a[1], dt);
             r.frames(n, dt);
         },
         {}},
        {"prefs clear", false, 0, 0, {}, [](Runner& r, W) { r.engine().prefs().deleteAll(); }, {}},
        {"prefs set-int", false, 2, 2, [](W a) { return checkInt("'prefs set-int'", a[1]); },
         [](Runner& r, W a) {
             int v = 0;
             parseInt(a[1], v);
             r.engine().prefs().setInt(a[0], v);
         },
         {}},
        {"prefs set-float", false, 2, 2, [](W a) { return checkFloat("'prefs set-float'", a[1]); },
         [](Runner& r, W a) {
             double v = 0;
             parseNumber(a[1], v);
             r.engine().prefs().setFloat(a[0], static_cast<float>(v));
         },
         {}},
        {"prefs set-string", false, 2, 2, {}, [](Runner& r, W a) { r.engine().prefs().setString(a[0], a[1]); }, {}},
        {"config", false, 1, 2,
         [](W a) -> std::string {
             // A single word must carry its own '='; with two words the first is the key, whatever
             // it contains.
             if (a.size() == 1 && a[0].find('=') == std::string::npos)
                 return "'config' needs KEY VALUE or KEY=VALUE, found '" + a[0] + "'";
             return {};
         },
         [](Runner& r, W a) {
             std::string error = a.size() == 1 ? r.app_.overrideSetting(a[0]) : r.app_.overrideSetting(a[0], a[1]);
             if (!error.empty()) r.fail(error);
         },
         {}},
        {"assets", false, 1, 1, {},
         [](Runner& r, W a) {
             std::filesystem::path dir(a[0]);
             // A relative folder is resolved against the script's folder and not the working
             // directory, so a script behaves the same wherever it is started from. Like 'config',
             // this does not launch the game.
             if (dir.is_relative()) dir = std::filesystem::path(r.folder_) / dir;
             r.app_.setAssetsDir(dir.lexically_normal().string());
         },
         {}},
        {"action", false, 2, 3, [](W a) { return needsDotted("action", a[1], "OPERATION"); },
         [](Runner& r, W a) { r.action(a); }, {}},
        {"message", false, 2, 3, {}, [](Runner& r, W a) { r.message(a); }, {}},
        {"set", false, 3, 3, [](W a) { return needsDotted("set", a[1], "FIELD"); }, [](Runner& r, W a) { r.set(a); }, {}},
        {"activate", false, 2, 2,
         [](W a) -> std::string {
             if (a[1] != "true" && a[1] != "false") return "'activate' needs true or false, found '" + a[1] + "'";
             return {};
         },
         [](Runner& r, W a) { r.object(a[0])->setActive(a[1] == "true"); }, {}},
        {"spawn", false, 1, 1, {}, [](Runner& r, W a) { r.spawn(a[0]); }, {}},
        {"enter", false, 2, 2, {},
         [](Runner& r, W a) {
             // Both selectors go through object, which calls fail when nothing is found, so the
             // dereferences rely on fail not returning.
             if (std::string why = app::deliverTrigger(*r.object(a[0]), *r.object(a[1]), true); !why.empty()) r.fail(why);
         },
         {}},
        {"exit", false, 2, 2, {},
         [](Runner& r, W a) {
             if (std::string why = app::deliverTrigger(*r.object(a[0]), *r.object(a[1]), false); !why.empty()) r.fail(why);
         },
         {}},
        {"collide", false, 2, 2, {},
         [](Runner& r, W a) {
             if (std::string why = app::deliverCollision(*r.object(a[0]), *r.object(a[1])); !why.empty()) r.fail(why);
         },
         {}},
        {"move", false, 2, 2, [](W a) { return checkVector("move", a[1]); },
         [](Runner& r, W a) {
             eng::GameObject* o = r.object(a[0]);
             std::vector<float> n;
             parseNumbers(a[1], n);
             o->transform().setPosition({n[0], n[1], n[2]});
             if (std::string why = app::placeBody(*o); !why.empty()) r.fail(why);
         },
         {}},
        {"velocity", false, 2, 2, [](W a) { return checkVector("velocity", a[1]); },
         [](Runner& r, W a) {
             eng::GameObject* o = r.object(a[0]);
             std::vector<float> n;
             parseNumbers(a[1], n);
             if (std::string why = app::setVelocity(*o, {n[0], n[1], n[2]}); !why.empty()) r.fail(why);
         },
         {}},
        {"key", false, 1, 2,
         [](W a) -> std::string {
             if (a.size() == 2 && a[1] != "down" && a[1] != "up")
                 return "key: expected down or up after the key name, found '" + a[1] + "'";
             return {};
         },
         [](Runner& r, W a) {
             // The app functions below are called without going through engine(), which would
             // launch the game on its own, so the launch has to be asked for here. The same holds
             // for 'accel', 'static', 'volume' and 'log-contains'.
             r.ensureLaunched();
             std::string why = a.size() == 2 ? app::holdKey(a[0], a[1] == "down") : app::pressKey(a[0]);
             if (!why.empty()) r.fail(why);
         },
         {}},
        {"accel", false, 1, 1, [](W a) { return checkVector("accel", a[0]); },
         [](Runner& r, W a) {
             r.ensureLaunched();
             std::vector<float> n;
             parseNumbers(a[0], n);
             if (std::string why = app::setAcceleration({n[0], n[1], n[2]}); !why.empty()) r.fail(why);
         },
         {}},
        {"timescale", false, 1, 1,
         [](W a) -> std::string {
             double d = 0;
             // Zero is accepted and a negative scale is not. The name stands in the table twice,
             // and the number of arguments picks the row: "timescale 0.5" sets the value and
             // "timescale" alone reads it.
             if (!parseFloatWord(a[0], d) || d < 0) return "the time scale must be a number from 0 within the float range, found '" + a[0] + "'";
             return {};
         },
         [](Runner& r, W a) {
             double v = 1;
             parseNumber(a[0], v);
             r.engine().time().timeScale = static_cast<float>(v);
         },
         {}},
        {"echo", false, 0, -1, {},
         [](Runner& r, W a) {
             std::string text;
             for (size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
             r.out_ << text << '\n';
         },
         {}},
        {"expect", false, 2, -1,
         [](W a) -> std::string {
             // The word 'expect' is already stripped here, so 'expect error TEXT' arrives as two
             // words. Every other form needs at least three: a query, an operator and a value.
             if (a.size() == 2 && a[0] == "error") return {};
             if (a.size() < 3) return "expected 'expect QUERY OP VALUE' or 'expect error TEXT'";
             // The operator is found from the end, because a query has a varying number of words.
             // In "expect prefs get-int score 0 == 5" the last two words are "==" and "5", and the
             // four before them are the query.
             const std::string& op = a[a.size() - 2];
             if (!isComparison(op)) return "'" + op + "' is no comparison (==, !=, <, <=, >, >=, contains)";
             size_t from = 0;
             std::string error;
             // Checks the inner query as strictly as a line of its own, but accepts queries only.
             // That also ends the recursion, since 'expect' is not a query.
             find(Words(a.begin(), a.end() - 2), true, from, error);
             return error;
         },
         {}, {}},
        // ---- queries ----
        {"scene", true, 0, 0, {}, {},
         [](Runner& r, W) -> Shown {
             // The answer is the name and the build index in one text, such as "Main 0", so a
             // comparison has to match both.
             eng::Scene& s = r.engine().activeScene();
             return {s.name() + " " + std::to_string(s.buildIndex()), std::nullopt};
         }},
        {"get", true, 2, 2, [](W a) { return needsDotted("get", a[1], "FIELD"); }, {},
         [](Runner& r, W a) {
             const eng::TypeDesc* type = nullptr;
             // Has to be a statement of its own: fieldValue sets type as a side effect, and show
             // needs it afterwards.
             Value v = r.fieldValue(*r.object(a[0]), a[0], a[1], type);
             return show(v, type);
         }},
        {"text", true, 1, 2, [](W a) { return a.size() == 2 ? needsDotted("text", a[1], "FIELD") : std::string(); }, {},
         [](Runner& r, W a) { return r.text(a); }},
        {"static", true, 1, 1, [](W a) { return needsDotted("static", a[0], "FIELD"); }, {},
         [](Runner& r, W a) {
             r.ensureLaunched();
             auto parts = splitDots(a[0]);
             const eng::TypeInfo* t = eng::registry().find(parts[0]);
             if (!t) r.fail("'" + parts[0] + "' is not a registered type");
             const eng::FieldInfo* f = t->staticField(parts[1]);
             if (!f) r.fail("type " + parts[0] + " has no class-level value '" + parts[1] + "'");
             // A class-level value belongs to no instance, hence the null object.
             return show(f->get(nullptr), &f->type);
         }},
        {"active", true, 1, 1, {}, {}, [](Runner& r, W a) { return showBool(r.object(a[0])->activeInHierarchy()); }},
        {"exists", true, 1, 1, {}, {},
         [](Runner& r, W a) {
             std::string ignored;
             // Calls select directly instead of object, so a selector that finds nothing answers
             // false and does not end the script. Whatever select writes to the error text is
             // dropped.
             return showBool(select(r.engine(), a[0], ignored) != nullptr);
         }},
        {"prefs get-int", true, 2, 2, [](W a) { return checkInt("'prefs get-int'", a[1]); }, {},
         [](Runner& r, W a) {
             int def = 0;
             // The second argument is the default handed to getInt, which is why the query insists
             // on two words.
             parseInt(a[1], def);
             return showNumber(r.engine().prefs().getInt(a[0], def), false);
         }},
        {"prefs get-float", true, 2, 2, [](W a) { return checkFloat("'prefs get-float'", a[1]); }, {},
         [](Runner& r, W a) {
             double def = 0;
             parseNumber(a[1], def);
             return showNumber(r.engine().prefs().getFloat(a[0], static_cast<float>(def)), true);
         }},
        {"prefs get-string", true, 2, 2, {}, {},
         [](Runner& r, W a) { return Shown{r.engine().prefs().getString(a[0], a[1]), std::nullopt}; }},
        {"timescale", true, 0, 0, {}, {}, [](Runner& r, W) { return showNumber(r.engine().time().timeScale, true); }},
        {"volume", true, 0, 0, {}, {},
         [](Runner& r, W) {
             r.ensureLaunched();
             float v = 0;
             if (std::string why = app::audioVolume(v); !why.empty()) r.fail(why);
             return showNumber(v, true);
         }},
        {"count", true, 1, 1, {}, {},
         [](Runner& r, W a) {
             eng::Engine& e = r.engine();
             // Without this test a mistyped type name would quietly count as 0.
             if (!eng::registry().find(a[0])) r.fail("'" + a[0] + "' is not a registered type");
             int n = 0;
             // Counts objects, not components: an object that carries the type twice adds 1.
             e.forEachObject([&](eng::GameObject& o) { n += o.getComponent(a[0]) != nullptr; }, false);
             return showNumber(n, false);
         }},
        {"log-contains", true, 1, 1, {}, {},
         [](Runner& r, W a) {
             r.ensureLaunched();
             // There is no capture when the app was already running before this runner launched
             // it; the answer is then false.
             return showBool(r.log_ && r.log_->contains(a[0]));
         }},
    };
    return table;
}

// Finds the row for a line and checks its arguments. On success it returns the row, and from is
// the index of the first argument, 1 or 2; otherwise it returns null and error says why. The words
// must not be empty. With asQuery set, only queries qualify.
const Runner::Command* Runner::find(const Words& w, bool asQuery, size_t& from, std::string& error) {
    const std::string two = w.size() > 1 ? w[0] + " " + w[1] : std::string();
    std::vector<const Command*> named;
    std::string operations;  // of a two-word command, when the second word is unknown
    for (const Command& c : commands()) {
        // More than one row may match, as the two 'timescale' rows do. Rows that merely share the
        // first word are gathered for the message, so "prefs" alone lists its operations.
        if (c.name == w[0] || (!two.empty() && c.name == two)) named.push_back(&c);
        else if (std::string(c.name).rfind(w[0] + " ", 0) == 0) operations += (operations.empty() ? "" : ", ") + std::string(c.name + w[0].size() + 1);
    }
    if (named.empty()) {
        if (!operations.empty() && w.size() > 1) error = "unknown " + w[0] + " operation '" + w[1] + "' (" + operations + ")";
        else if (!operations.empty()) error = "'" + w[0] + "' needs an operation (" + operations + ")";
        else error = "unknown command '" + w[0] + "'";
        return nullptr;
    }
    const std::string name = named.front()->name;
    // Taken from the first match and used for all of them. This works as long as no one-word name
    // is also the first word of a two-word name.
    from = name == w[0] ? 1 : 2;
    std::vector<const Command*> usable;
    for (const Command* c : named)
        if (!asQuery || c->query) usable.push_back(c);
    if (usable.empty()) {
        error = "'" + name + "' is a command, not a query";
        return nullptr;
    }
    const int args = static_cast<int>(w.size() - from);
    const Words a(w.begin() + static_cast<long>(from), w.end());
    int lo = INT_MAX, hi = 0;
    for (const Command* c : usable) {
        // The first row that accepts the number of arguments decides. If its check refuses them,
        // that message is final and later rows are not tried.
        if (args >= c->minArgs && (c->maxArgs < 0 || args <= c->maxArgs)) {
            error = c->check ? c->check(a) : std::string();
            return error.empty() ? c : nullptr;
        }
        lo = std::min(lo, c->minArgs);
        // Joins the ranges of the rows for the message, and -1, once seen, sticks as "no upper
        // limit". For "timescale 1 2" the rows allow 1 and 0 arguments, which gives "0 to 1".
        hi = c->maxArgs < 0 || hi < 0 ? -1 : std::max(hi, c->maxArgs);
    }
    std::string range = hi < 0 ? "at least " + std::to_string(lo)
                        : lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
    error = std::string(asQuery ? "the query '" : "'") + name + "' takes " + range + " argument" + (hi == 1 ? "" : "s") +
            ", found " + std::to_string(args);
    return nullptr;
}

// Returns the message for the first bad line, or an empty text. No command is carried out here, so
// this can run without a launched game.
std::string checkScript(const std::vector<Line>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        size_t from = 0;
        std::string e;
        Runner::find(l.words, false, from, e);
        if (e.empty() && l.words.size() == 3 && l.words[0] == "expect" && l.words[1] == "error") {
            // What it declares is judged on the next line that is not a declaration itself.
            size_t next = i + 1;
            // Several declarations may be stacked before one line, so the search skips over all of
            // them. A stack that reaches the end of the script has no line to be judged with and
            // is refused.
            while (next < lines.size() && lines[next].words.size() == 3 && lines[next].words[0] == "expect" &&
                   lines[next].words[1] == "error")
                ++next;
            if (next == lines.size()) e = "'expect error' must stand before the line that logs the error";
        }
        if (!e.empty()) return "line " + std::to_string(l.number) + ": " + e;
    }
    return {};
}

// The streams are held by reference and must outlive the runner.
Runner::Runner(app::GameApp& app, std::ostream& out, std::ostream& err) : app_(app), out_(out), err_(err) {}
Runner::~Runner() = default;

// Reaching the engine through here launches the game if needed, so a script may begin with, say,
// "timescale 2" and no 'launch'.
eng::Engine& Runner::engine() {
    ensureLaunched();
    return app_.engine();
}

void Runner::launch() {
    // The previous run ends first, so its teardown is not part of "the log since the launch";
    // the errors it logs still count for this line.
    app_.shutdown();
    // Has to happen before log_ is replaced, or the errors of the old run's teardown would be lost
    // with the old capture. On the first launch there is no capture and the call does nothing.
    collectErrors();
    log_ = std::make_unique<eng::log::Capture>();
    // The mark is an index into the capture, so it starts again at 0 with the new one.
    logSeen_ = 0;
    std::string error;
    if (!app_.launch(error)) fail("launch failed: " + error);
}

void Runner::ensureLaunched() {
    if (!app_.launched()) launch();
}

void Runner::frames(long long count, double dt) {
    // Stands outside the loop, so "frames 0" still launches the game.
    ensureLaunched();
    for (long long i = 0; i < count; ++i) app_.frame(dt);
}

ObjectLookup Runner::lookup() {
    // Hands the error back to the caller instead of calling fail, so that the message can be
    // completed with the name of the field or operation. The function captures this runner and
    // must not be kept beyond its life.
    return [this](const std::string& sel, std::string& error) { return select(engine(), sel, error); };
}

// Callers use the result without a null test; a failed lookup leaves through fail, which throws
// the Error that run catches.
eng::GameObject* Runner::object(const std::string& selector) {
    std::string error;
    eng::GameObject* o = select(engine(), selector, error);
    if (!o) fail(error);
    return o;
}

// The selector is used only to name the object in the message as the script wrote it.
eng::Component* Runner::component(eng::GameObject& obj, const std::string& selector, const std::string& typeName) {
    const eng::TypeInfo* t = eng::registry().find(typeName);
    if (!t) fail("'" + typeName + "' is not a registered type");
    eng::Component* c = obj.getComponent(typeName);
    if (!c) fail("'" + selector + "' (" + obj.path() + ") has no " + typeName + " component");
    return c;
}

// Follows a dotted path such as "A.b.c" and returns the last value. In the loop, c is the
// component the next name is read from, v the value reached so far, and where the path walked, for
// messages. For "A.b.c", b is read from component A; if it holds a reference, c moves to a
// component with field c and that is read. On return, type describes the value, or is null when a
// record or list did not describe its parts.
Value Runner::fieldValue(eng::GameObject& obj, const std::string& selector, const std::string& dotted,
                         const eng::TypeDesc*& type) {
    std::vector<std::string> parts = splitDots(dotted);
    if (parts.size() < 2 || parts[0].empty()) fail("'" + dotted + "' names no TYPE.FIELD");
    eng::Component* c = component(obj, selector, parts[0]);
    // Static because type may still point at it after the function has returned.
    static const eng::TypeDesc boolDesc(eng::Kind::Bool);
    Value v;
    std::string where = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& name = parts[i];
        if (i > 1) {
            // Follow the value reached so far.
            if (auto* r = v.as<eng::Ref<eng::Component>>()) {
                eng::Component* target = r->get();
                if (!target) fail(where + " is none");
                // The referenced component itself comes first; only if it lacks the field are the
                // other components of its object searched. A reference can thus reach a field of a
                // neighbour.
                c = target->typeInfo() && target->typeInfo()->field(name) ? target : componentWithField(target->gameObject(), name);
                if (!c) fail(where + " (" + target->gameObject().path() + ") has no component with a field '" + name + "'");
            } else if (auto* o = v.as<eng::Ref<eng::GameObject>>()) {
                eng::GameObject* target = o->get();
                if (!target) fail(where + " is none");
                c = componentWithField(*target, name);
                if (!c) fail(where + " (" + target->path() + ") has no component with a field '" + name + "'");
            } else if (auto* rec = v.as<eng::RecordValue>()) {
                bool found = false;
                const eng::RecordInfo* info = type ? type->recordType() : nullptr;
                for (auto& f : rec->fields)
                    if (f.name == name) {
                        // A record without a description still yields its value; only the type is
                        // then unknown.
                        const eng::FieldInfo* fi = info ? info->field(name) : nullptr;
                        type = fi ? &fi->type : nullptr;
                        Value next = f.value;  // f lives inside v
                        v = std::move(next);
                        found = true;
                        break;
                    }
                if (!found) fail(where + " has no field '" + name + "'");
                where += "." + name;
                // The value is already in v, so the component read at the end of the loop must be
                // skipped.
                continue;
            } else if (auto* list = v.as<eng::ValueList>()) {
                int k = -1;
                // Elements count from 0, so "#0" is the first. A bare "#", "#x" and "#-1" are
                // refused here, and an index past the end by the next test.
                if (name.size() < 2 || name[0] != '#' || !parseInt(name.substr(1), k) || k < 0)
                    fail(where + " is a list: follow it with #K, found '" + name + "'");
                if (static_cast<size_t>(k) >= list->size())
                    fail(where + " has no element #" + std::to_string(k) + " (it has " + std::to_string(list->size()) + ")");
                type = type && type->elem ? type->elem.get() : nullptr;
                Value e = (*list)[static_cast<size_t>(k)];  // the element lives inside v
                v = std::move(e);
                where += "." + name;
                continue;
            } else {
                fail(where + " is neither a reference, a record nor a list; '." + name + "' cannot follow it");
            }
        }
        const eng::FieldInfo* f = c->typeInfo()->field(name);
        // A registered field called 'enabled' takes precedence; otherwise the name reads the
        // component's own switch.
        if (!f && name == "enabled") {
            v = Value(c->enabled());
            type = &boolDesc;
        } else if (!f) {
            fail("type " + c->typeName() + " has no field '" + name + "'");
        } else {
            v = f->get(c);
            type = &f->type;
        }
        where += "." + name;
    }
    return v;
}


// With one argument the text is read from the selected object. With two, the field must hold a
// reference, and the text comes from the object it leads to, or from the object that owns the
// referenced component.
Shown Runner::text(const Words& a) {
    eng::GameObject* o = object(a[0]);
    if (a.size() == 2) {
        const eng::TypeDesc* type = nullptr;
        Value v = fieldValue(*o, a[0], a[1], type);
        eng::GameObject* target = nullptr;
        if (auto* r = v.as<eng::Ref<eng::Component>>()) target = r->get() ? &r->get()->gameObject() : nullptr;
        else if (auto* r2 = v.as<eng::Ref<eng::GameObject>>()) target = r2->get();
        else fail(a[1] + " is not a reference");
        if (!target) fail(a[1] + " is none");
        o = target;
    }
    std::string text;
    std::string why = app::uiText(*o, text);
    if (!why.empty()) fail(why);
    return {text, std::nullopt};
}

Shown Runner::query(const Words& words) {
    size_t from = 0;
    std::string error;
    const Command* c = find(words, true, from, error);
    if (!c) fail(error);
    return c->answer(*this, Words(words.begin() + static_cast<long>(from), words.end()));
}

void Runner::load(const std::string& target) {
    eng::Engine& e = engine();
    if (target.size() > 1 && target[0] == '#') {
        int index = 0;
        // Cannot fail here, since the check of 'load' has accepted the same word.
        parseInt(target.substr(1), index);
        if (!e.findBuildEntry(index)) fail("the build list has no scene with index " + std::to_string(index));
        e.loadScene(index);
    } else {
        if (!e.findBuildEntry(target)) fail("the build list has no scene named '" + target + "'");
        e.loadScene(target);
    }
    // The switch happens at the end of this frame; the next one is the new scene's first, in
    // which its objects start. A refused scene leaves the game where it was.
    const eng::Scene* before = &e.activeScene();
    frames(1, kDefaultDt);
    // A load takes two frames of 1/60 s when the active scene changes and one when it does not,
    // which matters to scripts that count time.
    if (&e.activeScene() != before) frames(1, kDefaultDt);
}

void Runner::action(const Words& a) {
    eng::GameObject* o = object(a[0]);
    auto parts = splitDots(a[1]);
    // The check on the script lets "A.b.c" through, because it looks at the first dot only; an
    // operation cannot be reached through a longer path.
    if (parts.size() != 2) fail("'action' needs TYPE.OPERATION, found '" + a[1] + "'");
    eng::Component* c = component(*o, a[0], parts[0]);
    const eng::ActionInfo* info = c->typeInfo()->action(parts[1]);
    if (!info) fail("type " + c->typeName() + " has no operation '" + parts[1] + "'");
    Value arg;
    if (a.size() == 3) {
        if (info->arg == eng::ArgKind::None) fail(parts[0] + "." + parts[1] + " takes no argument");
        std::string error;
        if (!parseArg(info->arg, info->enumNames, a[2], lookup(), arg, error)) fail(parts[0] + "." + parts[1] + ": " + error);
    } else if (info->arg != eng::ArgKind::None && info->arg != eng::ArgKind::Object) {
        fail(parts[0] + "." + parts[1] + " needs an argument (" + eng::argKindName(info->arg) + ")");
    }
    if (!eng::callAction(*c, parts[1], arg)) fail(parts[0] + "." + parts[1] + " refused its argument");
}

void Runner::message(const Words& a) {
    eng::GameObject* o = object(a[0]);
    const std::string& name = a[1];
    Value arg;
    if (a.size() == 3) {
        // The argument takes the type the first receiver expects.
        const eng::ActionInfo* info = nullptr;
        // The test on info makes the first match stick. Components that are destroyed or have no
        // type information are passed over.
        for (auto& c : o->components())
            if (!info && !c->life().destroyed && c->typeInfo()) info = c->typeInfo()->action(name);
        if (info && info->arg != eng::ArgKind::None) {
            std::string error;
            if (!parseArg(info->arg, info->enumNames, a[2], lookup(), arg, error)) fail("message " + name + ": " + error);
        } else {
            // With no receiver that takes an argument, the word is sent as plain text.
            arg = Value(a[2]);
        }
    }
    o->sendMessage(name, arg);
}

// Writes one field. In "A.b.c" the lead "A.b" is read with fieldValue and must be a reference, and
// c is then written on the component it leads to. A record or a list is refused as the last step
// of the lead, because there is no component to write to.
void Runner::set(const Words& a) {
    eng::GameObject* o = object(a[0]);
    auto parts = splitDots(a[1]);
    // Everything before the last name leads to the component that holds the field.
    eng::Component* c = nullptr;
    if (parts.size() == 2) {
        c = component(*o, a[0], parts[0]);
    } else {
        const eng::TypeDesc* type = nullptr;
        std::string lead = a[1].substr(0, a[1].rfind('.'));
        Value v = fieldValue(*o, a[0], lead, type);
        eng::GameObject* target = nullptr;
        if (auto* r = v.as<eng::Ref<eng::Component>>()) {
            // Same preference as in fieldValue: the referenced component if it has the field,
            // otherwise the first one on its object that does.
            if (r->get() && r->get()->typeInfo()->field(parts.back())) c = r->get();
            else if (r->get()) target = &r->get()->gameObject();
        } else if (auto* r2 = v.as<eng::Ref<eng::GameObject>>()) {
            target = r2->get();
        } else {
            fail(lead + " is not a reference; only fields of components can be written");
        }
        if (!c && target) c = componentWithField(*target, parts.back());
        if (!c) fail(lead + " leads to no component with a field '" + parts.back() + "'");
    }
    const std::string& field = parts.back();
    const eng::FieldInfo* f = c->typeInfo()->field(field);
    if (!f && field == "enabled") {
        if (a[2] != "true" && a[2] != "false") fail("enabled takes true or false, found '" + a[2] + "'");
        c->setEnabled(a[2] == "true");
        return;
    }
    if (!f) fail("type " + c->typeName() + " has no field '" + field + "'");
    Value v;
    std::string error;
    // The text is turned into the field's type before anything is written, so a word that does not
    // parse leaves the field as it was.
    if (!parseFor(f->type, a[2], lookup(), v, error)) fail(c->typeName() + "." + field + ": " + error);
    if (!eng::setField(*c, field, v, &error)) fail(error);
}

void Runner::spawn(const std::string& name) {
    eng::Engine& e = engine();
    std::string error;
    eng::GameObject* t = e.loadTemplate(name, error);
    if (!t) fail(error);
    // The new object is placed at the origin without rotation; a script that wants it elsewhere
    // has to move it.
    e.instantiate(*t, eng::Vec3{0, 0, 0}, eng::Quat::identity());
}

void Runner::expectation(const Line& line) {
    const auto& w = line.words;
    if (w.size() == 3 && w[1] == "error") {
        // Only noted here; judgeErrors settles it after the next line that is not a declaration.
        declared_.push_back(w[2]);
        return;
    }
    std::vector<std::string> q(w.begin() + 1, w.end() - 2);
    const std::string& op = w[w.size() - 2];
    const std::string& expected = w.back();
    // Outside the try block on purpose: a launch that fails ends the run and is not counted as a
    // failed expectation.
    ensureLaunched();
    std::string actual;
    bool ok = false;
    try {
        Shown s = query(q);
        actual = s.text;
        ok = compare(s, op, expected);
    } catch (const Error& e) {
        actual = "an error (" + e.message + ")";
    }
    if (ok) {
        ++passed_;
    } else {
        ++failed_;
        out_ << "FAIL line " << line.number << ": " << joinWords(q) << " gave " << actual << ", expected " << op << " "
             << joinWords({expected}) << '\n';
    }
}

// Moves the errors logged since the last call into logged_. With 5 entries and logSeen_ at 3,
// entries 3 and 4 are looked at and the mark moves to 5, so no entry is counted twice.
void Runner::collectErrors() {
    if (!log_) return;
    auto entries = log_->entries();
    for (size_t i = logSeen_; i < entries.size(); ++i)
        if (entries[i].level == eng::log::Level::Error) logged_.push_back(entries[i].text);
    logSeen_ = entries.size();
}

// Settles the errors of one line. An error that contains no declared text is a failure; each
// declaration is a pass if at least one error contains it, and a failure otherwise. With "A" and
// "B" declared and two errors holding "A", the result is one pass and one failure.
void Runner::judgeErrors(const Line& line) {
    collectErrors();
    std::vector<bool> met(declared_.size(), false);
    for (const std::string& text : logged_) {
        bool expected = false;
        // Goes on after a match, so one error can satisfy several declarations.
        for (size_t i = 0; i < declared_.size(); ++i)
            if (text.find(declared_[i]) != std::string::npos) expected = met[i] = true;
        if (expected) continue;
        ++failed_;
        out_ << "FAIL line " << line.number << ": an error the script does not expect was logged: " << text << '\n';
    }
    for (size_t i = 0; i < declared_.size(); ++i) {
        if (met[i]) {
            ++passed_;
            continue;
        }
        ++failed_;
        out_ << "FAIL line " << line.number << ": expected an error holding " << joinWords({declared_[i]})
             << ", none was logged\n";
    }
    // Both lists are emptied so that the next line answers only for its own errors.
    logged_.clear();
    declared_.clear();
}

void Runner::execute(const Line& line) {
    const auto& w = line.words;
    if (w[0] == "expect") {
        expectation(line);
        // Judging now would fail the declaration at once, before the line that should log the
        // error has run.
        if (w.size() == 3 && w[1] == "error") return;  // judged with the line it stands before
    } else {
        size_t from = 0;
        std::string error;
        const Command* c = find(w, false, from, error);
        if (!c) fail(error);
        Words args(w.begin() + static_cast<long>(from), w.end());
        if (c->query) out_ << c->answer(*this, args).text << '\n';
        else c->act(*this, args);
    }
    // Reached after ordinary expectations too, so an error logged while a query is answered also
    // counts. A line that ends through fail skips this step, because the run is over.
    judgeErrors(line);
}

// Returns 0 when nothing failed, 1 when an expectation or an undeclared error did, and 2 when the
// script is malformed or a line could not be carried out.
int Runner::run(const std::string& text, const std::string& folder) {
    folder_ = folder;
    passed_ = failed_ = 0;
    std::vector<Line> lines;
    std::string error;
    // The order matters: the lines are checked only if splitting succeeded, and error then holds
    // the message of whichever step refused.
    if (!splitScript(text, lines, error) || !(error = checkScript(lines)).empty()) {
        err_ << "error: malformed script: " << error << '\n';
        out_ << "0 passed, 0 failed\n";
        return 2;
    }
    for (const Line& l : lines) {
        try {
            execute(l);
        } catch (const Error& e) {
            err_ << "error: line " << l.number << ": " << e.message << '\n';
            // The counts reached so far are still printed, but the result is 2 even if
            // expectations had failed before.
            out_ << passed_ << " passed, " << failed_ << " failed\n";
            return 2;
        }
    }
    out_ << passed_ << " passed, " << failed_ << " failed\n";
    return failed_ ? 1 : 0;
}

}  // namespace scenario
