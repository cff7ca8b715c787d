// The shipped build list matches what the game's logic derives from build indices, and every
// scene and template in it loads.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/data/scene_loader.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game_fixture.hpp"

namespace {
// Checks the JSON build list from two sides: against the list the game computes in code, entry by
// entry, and against the data loaders, which must accept each file it names. Both tests parse the
// list afresh through one helper, straight from the source tree. A list that is missing or
// malformed makes the JSON parser throw, which fails the test.
nlohmann::json readCatalogue() {
    std::ifstream in(std::string(STUNTLINE_SOURCE_DIR) + "/assets/scenes/catalogue.json");
    return nlohmann::json::parse(in);
}
}  // namespace

TEST(Catalogue, ShippedBuildListMatchesTheGamesIndices) {
    auto json = readCatalogue();
    std::vector<game::scenes::CatalogueEntry> shipped;
    for (auto& s : json["scenes"]) shipped.push_back({s["index"].get<int>(), s["name"].get<std::string>()});
    auto expected = game::scenes::catalogue();
    // Fatal on a size mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(shipped.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shipped[i].index, expected[i].index);
        EXPECT_EQ(shipped[i].name, expected[i].name);
    }
    // Level scenes are "Level " + (build index - 4).
    for (int index = game::scenes::kFirstCareerIndex; index <= game::scenes::kDriftSceneIndex; ++index)
        EXPECT_EQ(expected[static_cast<size_t>(index)].name, game::scenes::levelSceneName(index - 4));
    EXPECT_GE(std::find_if(expected.begin(), expected.end(), [](auto& e) { return e.name == "Free Mode"; })->index, 27);
}

TEST(Catalogue, EverySceneAndTemplateLoads) {
    gametest::GameFixture g;  // registers every type
    auto json = readCatalogue();
    std::string dir = std::string(STUNTLINE_SOURCE_DIR) + "/assets/scenes/";
    std::map<std::string, std::string> templateFiles;
    for (auto& t : json["templates"]) templateFiles[t["name"]] = t["file"];
    // Handed to the loaders so they can turn a template name into its text. An unknown name
    // returns false with the reason in error, and that reason ends up in the failure message.
    eng::data::TemplateReader reader = [&](const std::string& name, std::string& file, std::string& text, std::string& error) {
        auto it = templateFiles.find(name);
        if (it == templateFiles.end()) {
            error = "no template named " + name;
            return false;
        }
        file = dir + it->second;
        return eng::data::readTextFile(file, 1 << 20, text, error);
    };
    for (auto& s : json["scenes"]) {
        std::string file = dir + s["file"].get<std::string>(), text, error;
        ASSERT_TRUE(eng::data::readTextFile(file, 1 << 20, text, error)) << error;
        // Not fatal, so one broken scene does not hide the next; only an unreadable file ends the
        // test.
        EXPECT_NE(eng::data::loadSceneText(text, file, reader, error), nullptr) << error;
    }
    for (auto& [name, rel] : templateFiles) {
        std::string file = dir + rel, text, error;
        ASSERT_TRUE(eng::data::readTextFile(file, 1 << 20, text, error)) << error;
        EXPECT_NE(eng::data::loadTemplateText(text, file, reader, error), nullptr) << error;
    }
}
