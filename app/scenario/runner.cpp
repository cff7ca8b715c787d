#include "app/scenario/runner.hpp"

#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>

#include "app/engine_bridge.hpp"
#include "app/scenario/selector.hpp"
#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace scenario {

namespace {

constexpr double kDefaultDt = 1.0 / 60.0;

struct Arity {
    int min;
    int max;  // -1: any
};

// Words after the command word.
const std::map<std::string, Arity>& commands() {
    static const std::map<std::string, Arity> table = {
        {"launch", {0, 0}},   {"load", {1, 1}},     {"frames", {1, 2}},   {"seconds", {1, 2}},
        {"prefs", {1, 3}},    {"config", {1, 2}},   {"assets", {1, 1}},   {"action", {2, 3}},
        {"message", {2, 3}},  {"set", {3, 3}},      {"activate", {2, 2}}, {"spawn", {1, 1}},
        {"enter", {2, 2}},    {"exit", {2, 2}},     {"collide", {2, 2}},  {"move", {2, 2}},
        {"velocity", {2, 2}}, {"key", {1, 2}},      {"accel", {1, 1}},    {"timescale", {0, 1}},
        {"echo", {0, -1}},    {"expect", {3, -1}},  {"scene", {0, 0}},    {"get", {2, 2}},
        {"text", {1, 2}},     {"static", {1, 1}},   {"active", {1, 1}},   {"exists", {1, 1}},
        {"volume", {0, 0}},   {"count", {1, 1}},    {"log-contains", {1, 1}},
    };
    return table;
}

bool isQueryWord(const std::string& w) {
    static const char* q[] = {"scene", "get", "text", "static", "active", "exists", "prefs", "timescale", "volume", "count",
                              "log-contains"};
    for (const char* x : q)
        if (w == x) return true;
    return false;
}

std::string checkWords(const std::vector<std::string>& w, bool asQuery) {
    const std::string& cmd = w[0];
    auto it = commands().find(cmd);
    if (it == commands().end() || (cmd == "expect" && asQuery)) return "unknown command '" + cmd + "'";
    if (asQuery && !isQueryWord(cmd)) return "'" + cmd + "' is a command, not a query";
    const int args = static_cast<int>(w.size()) - 1;
    auto count = [&](int lo, int hi) -> std::string {
        if (args < lo || args > hi)
            return "'" + cmd + "' takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                   " argument" + (hi == 1 ? "" : "s") + ", found " + std::to_string(args);
        return {};
    };
    if (cmd == "expect") {
        if (args < 3) return "expected 'expect QUERY OP VALUE'";
        const std::string& op = w[w.size() - 2];
        if (!isComparison(op)) return "'" + op + "' is no comparison (==, !=, <, <=, >, >=, contains)";
        return checkWords(std::vector<std::string>(w.begin() + 1, w.end() - 2), true);
    }
    if (cmd == "prefs") {
        const std::string& sub = w[1];
        bool get = sub == "get-int" || sub == "get-float" || sub == "get-string";
        bool set = sub == "set-int" || sub == "set-float" || sub == "set-string";
        if (sub == "clear") {
            if (asQuery) return "'prefs clear' is a command, not a query";
            return count(1, 1);
        }
        if (!get && !set) return "unknown prefs operation '" + sub + "' (clear, set-int, set-float, set-string, get-int, get-float, get-string)";
        if (asQuery && set) return "'prefs " + sub + "' is a command, not a query";
        std::string e = count(3, 3);
        if (!e.empty()) return e;
        double d = 0;
        int i = 0;
        const std::string& v = w[3];
        if ((sub == "set-int" || sub == "get-int") && !parseInt(v, i)) return "'prefs " + sub + "' needs an integer, found '" + v + "'";
        if ((sub == "set-float" || sub == "get-float") && !parseNumber(v, d)) return "'prefs " + sub + "' needs a number, found '" + v + "'";
        return {};
    }
    if (cmd == "timescale" && asQuery) {
        if (args != 0) return "the query 'timescale' takes no argument";
        return {};
    }
    std::string e = count(it->second.min, it->second.max < 0 ? 1 << 30 : it->second.max);
    if (!e.empty()) return e;
    double d = 0;
    int n = 0;
    std::vector<float> v;
    if (cmd == "frames") {
        if (!parseInt(w[1], n) || n < 0) return "'frames' needs a count of frames from 0, found '" + w[1] + "'";
        if (args == 2 && (!parseNumber(w[2], d) || d <= 0)) return "the frame time must be a number above 0, found '" + w[2] + "'";
    } else if (cmd == "seconds") {
        if (!parseNumber(w[1], d) || d < 0) return "'seconds' needs a time from 0, found '" + w[1] + "'";
        if (args == 2 && (!parseNumber(w[2], d) || d <= 0)) return "the frame time must be a number above 0, found '" + w[2] + "'";
    } else if (cmd == "timescale") {
        if (args == 1 && (!parseNumber(w[1], d) || d < 0)) return "the time scale must be a number from 0, found '" + w[1] + "'";
    } else if (cmd == "key" && args == 2) {
        if (w[2] != "down" && w[2] != "up") return "'key NAME' takes down or up after the name, found '" + w[2] + "'";
    } else if (cmd == "activate") {
        if (w[2] != "true" && w[2] != "false") return "'activate' needs true or false, found '" + w[2] + "'";
    } else if (cmd == "move" || cmd == "velocity" || cmd == "accel") {
        const std::string& x = w.back();
        if (!parseNumbers(x, v) || v.size() != 3) return "'" + cmd + "' needs a vector x,y,z, found '" + x + "'";
    } else if (cmd == "load" && w[1].size() > 1 && w[1][0] == '#') {
        if (!parseInt(w[1].substr(1), n) || n < 0) return "'load #INDEX' needs a build index, found '" + w[1] + "'";
    } else if (cmd == "action" || cmd == "get" || cmd == "set" || cmd == "static" || (cmd == "text" && args == 2)) {
        const std::string& f = w[cmd == "static" ? 1 : 2];
        size_t dot = f.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == f.size())
            return "'" + cmd + "' needs TYPE." + (cmd == "action" ? "OPERATION" : "FIELD") + ", found '" + f + "'";
    } else if (cmd == "config" && args == 1 && w[1].find('=') == std::string::npos) {
        return "'config' needs KEY VALUE or KEY=VALUE, found '" + w[1] + "'";
    }
    return {};
}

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

eng::Component* componentWithField(eng::GameObject& o, const std::string& field) {
    for (auto& c : o.components())
        if (!c->life().destroyed && c->typeInfo() && c->typeInfo()->field(field)) return c.get();
    return nullptr;
}

}  // namespace

std::string checkScript(const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        std::string e = checkWords(l.words, false);
        if (!e.empty()) return "line " + std::to_string(l.number) + ": " + e;
    }
    return {};
}

Runner::Runner(app::GameApp& app, std::ostream& out, std::ostream& err) : app_(app), out_(out), err_(err) {}
Runner::~Runner() = default;

eng::Engine& Runner::engine() {
    ensureLaunched();
    return app_.engine();
}

void Runner::launch() {
    // The previous run ends first, so its teardown is not part of "the log since the launch".
    app_.shutdown();
    log_ = std::make_unique<eng::log::Capture>();
    std::string error;
    if (!app_.launch(error)) fail("launch failed: " + error);
}

void Runner::ensureLaunched() {
    if (!app_.launched()) launch();
}

void Runner::frames(int count, double dt) {
    for (int i = 0; i < count; ++i) app_.frame(dt);
}

ObjectLookup Runner::lookup() {
    return [this](const std::string& sel, std::string& error) { return select(engine(), sel, error); };
}

eng::GameObject* Runner::object(const std::string& selector) {
    std::string error;
    eng::GameObject* o = select(engine(), selector, error);
    if (!o) fail(error);
    return o;
}

eng::Component* Runner::component(eng::GameObject& obj, const std::string& selector, const std::string& typeName) {
    const eng::TypeInfo* t = eng::registry().find(typeName);
    if (!t) fail("'" + typeName + "' is not a registered type");
    eng::Component* c = obj.getComponent(typeName);
    if (!c) fail("'" + selector + "' (" + obj.path() + ") has no " + typeName + " component");
    return c;
}

Value Runner::fieldValue(eng::GameObject& obj, const std::string& selector, const std::string& dotted,
                         const eng::TypeDesc*& type) {
    std::vector<std::string> parts = splitDots(dotted);
    if (parts.size() < 2 || parts[0].empty()) fail("'" + dotted + "' names no TYPE.FIELD");
    eng::Component* c = component(obj, selector, parts[0]);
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
                        const eng::FieldInfo* fi = info ? info->field(name) : nullptr;
                        type = fi ? &fi->type : nullptr;
                        Value next = f.value;  // f lives inside v
                        v = std::move(next);
                        found = true;
                        break;
                    }
                if (!found) fail(where + " has no field '" + name + "'");
                where += "." + name;
                continue;
            } else if (auto* list = v.as<eng::ValueList>()) {
                int k = -1;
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

Shown Runner::query(const std::vector<std::string>& q) {
    const std::string& cmd = q[0];
    eng::Engine& e = engine();
    if (cmd == "scene") return {e.activeScene().name() + " " + std::to_string(e.activeScene().buildIndex()), std::nullopt};
    if (cmd == "get") {
        eng::GameObject* o = object(q[1]);
        const eng::TypeDesc* type = nullptr;
        Value v = fieldValue(*o, q[1], q[2], type);
        return show(v, type);
    }
    if (cmd == "text") {
        eng::GameObject* o = object(q[1]);
        if (q.size() == 3) {
            const eng::TypeDesc* type = nullptr;
            Value v = fieldValue(*o, q[1], q[2], type);
            eng::GameObject* target = nullptr;
            if (auto* r = v.as<eng::Ref<eng::Component>>()) target = r->get() ? &r->get()->gameObject() : nullptr;
            else if (auto* r2 = v.as<eng::Ref<eng::GameObject>>()) target = r2->get();
            else fail(q[2] + " is not a reference");
            if (!target) fail(q[2] + " is none");
            o = target;
        }
        std::string text;
        std::string why = app::uiText(*o, text);
        if (!why.empty()) fail(why);
        return {text, std::nullopt};
    }
    if (cmd == "static") {
        auto parts = splitDots(q[1]);
        const eng::TypeInfo* t = eng::registry().find(parts[0]);
        if (!t) fail("'" + parts[0] + "' is not a registered type");
        const eng::FieldInfo* f = t->staticField(parts[1]);
        if (!f) fail("type " + parts[0] + " has no class-level value '" + parts[1] + "'");
        return show(f->get(nullptr), &f->type);
    }
    if (cmd == "active") return showBool(object(q[1])->activeInHierarchy());
    if (cmd == "exists") {
        std::string ignored;
        return showBool(select(e, q[1], ignored) != nullptr);
    }
    if (cmd == "prefs") {
        const std::string& sub = q[1];
        if (sub == "get-int") {
            int def = 0;
            parseInt(q[3], def);
            return showNumber(e.prefs().getInt(q[2], def), false);
        }
        if (sub == "get-float") {
            double def = 0;
            parseNumber(q[3], def);
            return showNumber(e.prefs().getFloat(q[2], static_cast<float>(def)), true);
        }
        return {e.prefs().getString(q[2], q[3]), std::nullopt};
    }
    if (cmd == "timescale") return showNumber(e.time().timeScale, true);
    if (cmd == "volume") {
        float v = 0;
        std::string why = app::audioVolume(v);
        if (!why.empty()) fail(why);
        return showNumber(v, true);
    }
    if (cmd == "count") {
        if (!eng::registry().find(q[1])) fail("'" + q[1] + "' is not a registered type");
        int n = 0;
        e.forEachObject([&](eng::GameObject& o) { n += o.getComponent(q[1]) != nullptr; }, false);
        return showNumber(n, false);
    }
    if (cmd == "log-contains") return showBool(log_ && log_->contains(q[1]));
    fail("unknown query '" + cmd + "'");
}

void Runner::execute(const Line& line) {
    const auto& w = line.words;
    const std::string& cmd = w[0];
    if (cmd == "echo") {
        std::string text;
        for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
        out_ << text << '\n';
        return;
    }
    if (cmd == "config") {
        std::string error = w.size() == 2 ? app_.overrideSetting(w[1]) : app_.overrideSetting(w[1], w[2]);
        if (!error.empty()) fail(error);
        return;
    }
    if (cmd == "assets") {
        std::filesystem::path dir(w[1]);
        if (dir.is_relative()) dir = std::filesystem::path(folder_) / dir;
        app_.setAssetsDir(dir.lexically_normal().string());
        return;
    }
    if (cmd == "launch") {
        launch();
        return;
    }
    if (cmd == "expect") {
        std::vector<std::string> q(w.begin() + 1, w.end() - 2);
        const std::string& op = w[w.size() - 2];
        const std::string& expected = w.back();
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
        return;
    }
    if (isQueryWord(cmd) && !(cmd == "timescale" && w.size() == 2) &&
        !(cmd == "prefs" && (w[1] == "clear" || w[1].rfind("set-", 0) == 0))) {
        out_ << query(w).text << '\n';
        return;
    }
    eng::Engine& e = engine();
    if (cmd == "load") {
        const std::string& target = w[1];
        if (target.size() > 1 && target[0] == '#') {
            int index = 0;
            parseInt(target.substr(1), index);
            if (!e.findBuildEntry(index)) fail("the build list has no scene with index " + std::to_string(index));
            e.loadScene(index);
        } else {
            if (!e.findBuildEntry(target)) fail("the build list has no scene named '" + target + "'");
            e.loadScene(target);
        }
        frames(1, kDefaultDt);
    } else if (cmd == "frames") {
        int n = 0;
        parseInt(w[1], n);
        double dt = kDefaultDt;
        if (w.size() == 3) parseNumber(w[2], dt);
        frames(n, dt);
    } else if (cmd == "seconds") {
        double t = 0, dt = kDefaultDt;
        parseNumber(w[1], t);
        if (w.size() == 3) parseNumber(w[2], dt);
        frames(static_cast<int>(std::ceil(t / dt - 1e-9)), dt);
    } else if (cmd == "prefs") {
        const std::string& sub = w[1];
        if (sub == "clear") {
            e.prefs().deleteAll();
        } else if (sub == "set-int") {
            int v = 0;
            parseInt(w[3], v);
            e.prefs().setInt(w[2], v);
        } else if (sub == "set-float") {
            double v = 0;
            parseNumber(w[3], v);
            e.prefs().setFloat(w[2], static_cast<float>(v));
        } else {
            e.prefs().setString(w[2], w[3]);
        }
    } else if (cmd == "action") {
        eng::GameObject* o = object(w[1]);
        auto parts = splitDots(w[2]);
        if (parts.size() != 2) fail("'action' needs TYPE.OPERATION, found '" + w[2] + "'");
        eng::Component* c = component(*o, w[1], parts[0]);
        const eng::ActionInfo* a = c->typeInfo()->action(parts[1]);
        if (!a) fail("type " + c->typeName() + " has no operation '" + parts[1] + "'");
        Value arg;
        if (w.size() == 4) {
            if (a->arg == eng::ArgKind::None) fail(parts[0] + "." + parts[1] + " takes no argument");
            std::string error;
            if (!parseArg(a->arg, a->enumNames, w[3], lookup(), arg, error)) fail(parts[0] + "." + parts[1] + ": " + error);
        } else if (a->arg != eng::ArgKind::None && a->arg != eng::ArgKind::Object) {
            fail(parts[0] + "." + parts[1] + " needs an argument (" + eng::argKindName(a->arg) + ")");
        }
        if (!eng::callAction(*c, parts[1], arg)) fail(parts[0] + "." + parts[1] + " refused its argument");
    } else if (cmd == "message") {
        eng::GameObject* o = object(w[1]);
        const std::string& name = w[2];
        Value arg;
        if (w.size() == 4) {
            // The argument takes the type the first receiver expects.
            const eng::ActionInfo* a = nullptr;
            for (auto& c : o->components())
                if (!a && !c->life().destroyed && c->typeInfo()) a = c->typeInfo()->action(name);
            if (a && a->arg != eng::ArgKind::None) {
                std::string error;
                if (!parseArg(a->arg, a->enumNames, w[3], lookup(), arg, error)) fail("message " + name + ": " + error);
            } else {
                arg = Value(w[3]);
            }
        }
        o->sendMessage(name, arg);
    } else if (cmd == "set") {
        eng::GameObject* o = object(w[1]);
        auto parts = splitDots(w[2]);
        // Everything before the last name leads to the component that holds the field.
        eng::Component* c = nullptr;
        if (parts.size() == 2) {
            c = component(*o, w[1], parts[0]);
        } else {
            const eng::TypeDesc* type = nullptr;
            std::string lead = w[2].substr(0, w[2].rfind('.'));
            Value v = fieldValue(*o, w[1], lead, type);
            eng::GameObject* target = nullptr;
            if (auto* r = v.as<eng::Ref<eng::Component>>()) {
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
            if (w[3] != "true" && w[3] != "false") fail("enabled takes true or false, found '" + w[3] + "'");
            c->setEnabled(w[3] == "true");
            return;
        }
        if (!f) fail("type " + c->typeName() + " has no field '" + field + "'");
        Value v;
        std::string error;
        if (!parseFor(f->type, w[3], lookup(), v, error)) fail(c->typeName() + "." + field + ": " + error);
        if (!eng::setField(*c, field, v, &error)) fail(error);
    } else if (cmd == "activate") {
        object(w[1])->setActive(w[2] == "true");
    } else if (cmd == "spawn") {
        eng::GameObject* t = e.loadTemplate(w[1]);
        if (!t) {
            std::string why = "template '" + w[1] + "' could not be loaded";
            if (log_)
                for (auto& entry : log_->entries())
                    if (entry.level == eng::log::Level::Error && entry.text.find("Template '" + w[1] + "'") == 0) why = entry.text;
            fail(why);
        }
        e.instantiate(*t, eng::Vec3{0, 0, 0}, eng::Quat::identity());
    } else if (cmd == "enter" || cmd == "exit") {
        eng::GameObject* body = object(w[1]);
        eng::GameObject* trigger = object(w[2]);
        std::string why = app::deliverTrigger(*body, *trigger, cmd == "enter");
        if (!why.empty()) fail(why);
    } else if (cmd == "collide") {
        eng::GameObject* a = object(w[1]);
        eng::GameObject* b = object(w[2]);
        std::string why = app::deliverCollision(*a, *b);
        if (!why.empty()) fail(why);
    } else if (cmd == "move" || cmd == "velocity") {
        eng::GameObject* o = object(w[1]);
        std::vector<float> n;
        parseNumbers(w[2], n);
        eng::Vec3 v{n[0], n[1], n[2]};
        std::string why;
        if (cmd == "move") {
            o->transform().setPosition(v);
            why = app::placeBody(*o);
        } else {
            why = app::setVelocity(*o, v);
        }
        if (!why.empty()) fail(why);
    } else if (cmd == "key") {
        std::string why = w.size() == 3 ? app::holdKey(w[1], w[2] == "down") : app::pressKey(w[1]);
        if (!why.empty()) fail(why);
    } else if (cmd == "accel") {
        std::vector<float> n;
        parseNumbers(w[1], n);
        std::string why = app::setAcceleration({n[0], n[1], n[2]});
        if (!why.empty()) fail(why);
    } else if (cmd == "timescale") {
        double v = 1;
        parseNumber(w[1], v);
        e.time().timeScale = static_cast<float>(v);
    } else {
        fail("unknown command '" + cmd + "'");
    }
}

int Runner::run(const std::string& text, const std::string& folder) {
    folder_ = folder;
    passed_ = failed_ = 0;
    std::vector<Line> lines;
    std::string error;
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
            out_ << passed_ << " passed, " << failed_ << " failed\n";
            return 2;
        }
    }
    out_ << passed_ << " passed, " << failed_ << " failed\n";
    return failed_ ? 1 : 0;
}

}  // namespace scenario
