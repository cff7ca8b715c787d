// The names scripts meet by are real: every named message is an action some type registers, and
// every tag and looked-up object name occurs in the shipped scene files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "game/flow/names.hpp"
#include "game_fixture.hpp"

namespace {

std::vector<std::string> handlersOf(const std::string& message) {
    std::vector<std::string> out;
    for (const eng::TypeInfo* t : eng::registry().types())
        if (t->action(message)) out.push_back(t->name);
    return out;
}

// Every value of `key` anywhere in the shipped scene and template files (the catalogue's entries
// have names too, of scenes and templates: it is left out).
std::set<std::string> valuesInScenes(const std::string& key) {
    std::set<std::string> out;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (it.key() == key && it->is_string()) out.insert(it->get<std::string>());
                walk(*it);
            }
        } else if (j.is_array()) {
            for (const auto& e : j) walk(e);
        }
    };
    for (const auto& f : std::filesystem::recursive_directory_iterator(gametest::shippedScenesDir())) {
        if (f.path().extension() != ".json" || f.path().filename() == "catalogue.json") continue;
        std::ifstream in(f.path());
        walk(nlohmann::json::parse(in));
    }
    return out;
}

TEST(Names, EveryMessageHasAHandlerAndTheUnhandledOnesHaveNone) {
    gametest::GameFixture g;  // registers every type
    for (const char* m : game::messages::all) EXPECT_FALSE(handlersOf(m).empty()) << m << " is no registered action";
    for (const char* m : game::messages::unhandled)
        EXPECT_TRUE(handlersOf(m).empty()) << m << " is handled by " << handlersOf(m).front()
                                           << ": move it to messages::all";
}

TEST(Names, EveryTagAndLookedUpNameIsInAShippedScene) {
    std::set<std::string> tags = valuesInScenes("tag"), names = valuesInScenes("name");
    for (const char* t : game::tags::all) EXPECT_TRUE(tags.count(t)) << "no scene or template uses the tag " << t;
    for (const char* n : game::names::all) EXPECT_TRUE(names.count(n)) << "no scene or template has an object " << n;
}

}  // namespace
