/*
 * Checks the game's build settings: which keys are declared, whether the shipped JSON file fits
 * them, and which values are refused. A fresh settings object is filled by declareBuildSettings
 * before each test, so no test sees values another one set. Errors come back as text, with an
 * empty string for success, which is why the checks compare with "". Loading a file also logs its
 * errors, so those tests capture the log as well.
 */
#include "game/flow/build_config.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "engine/core/log.hpp"

namespace {

// Built from the source directory given at compile time, so the test finds the file whatever
// directory it is run from.
const std::string kShippedFile = std::string(STUNTLINE_SOURCE_DIR) + "/assets/build_settings.json";

class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::Capture log;
        game::declareBuildSettings(settings);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // settings whose defaults are already wrong.
        ASSERT_EQ(log.count(eng::log::Level::Error), 0);  // every default passes its own rule
    }
    eng::BuildSettings settings;
};

TEST_F(GameSettingsTest, DeclaresTheGameKeys) {
    // Compared as a whole set: a key added to or dropped from the game must be changed here too,
    // while the order of declaration does not matter.
    const std::set<std::string> expected = {
        "urls.store_page", "urls.developer_page", "urls.privacy_policy", "urls.rate_prompt_android",
        "urls.rate_prompt_ios", "urls.rate_prompt_accept", "ads.primary.interstitial_id", "ads.primary.rewarded_id",
        "ads.secondary.game_id", "probe.url", "probe.marker", "probe.timeout_seconds", "ads.primary.fill",
        "ads.secondary.fill", "ads.primary.fill_delay_seconds", "ads.secondary.fill_delay_seconds",
        "ads.show_seconds", "render.antialiasing", "render.shadows", "render.scale"};
    const auto& keys = settings.keys();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expected);
}

TEST_F(GameSettingsTest, ShippedFileLoadsCleanlyAndSetsEveryKey) {
    eng::log::Capture log;
    EXPECT_EQ(settings.loadFile(kShippedFile), "");
    EXPECT_EQ(log.count(eng::log::Level::Error), 0);

    std::ifstream in(kShippedFile);
    // The file is parsed again on its own because the loaded settings list every declared key,
    // whether or not the file sets it. Comparing the sets catches a missing key as well as an
    // extra one.
    const auto doc = nlohmann::json::parse(in);
    std::set<std::string> inFile;
    for (auto& [key, value] : doc.items()) inFile.insert(key);
    const auto& keys = settings.keys();
    EXPECT_EQ(inFile, std::set<std::string>(keys.begin(), keys.end()));
    EXPECT_EQ(settings.getString("ads.secondary.game_id").size(), 7u);
}

TEST_F(GameSettingsTest, RefusesValuesOutsideTheGameRules) {
    struct Case { const char* key; const char* text; };
    // Most rows sit close to a valid value: one letter among seven digits, one digit too few
    // before the slash, 61 where the limit lies below it.
    const Case cases[] = {
        {"ads.secondary.game_id", "48172a3"},
        {"ads.secondary.game_id", ""},
        {"ads.secondary.game_id", "-4817263"},
        {"ads.primary.interstitial_id", "ca-app-pub-5830194726153048"},
        {"ads.primary.interstitial_id", "ca-app-pub-583019472615304/4192837465"},
        {"ads.primary.rewarded_id", "ca-app-pub-5830194726153048/419283746x"},
        {"ads.primary.rewarded_id", "xx-app-pub-5830194726153048/4192837465"},
        {"probe.timeout_seconds", "0"},
        {"probe.timeout_seconds", "61"},
        {"probe.marker", ""},
        {"probe.url", "file:///etc/hosts"},
        {"urls.privacy_policy", "javascript:alert(1)"},
        {"ads.show_seconds", "-1"},
        {"ads.show_seconds", "1e308"},  // an advert that would never close
        {"ads.show_seconds", "121"},
        {"ads.primary.fill_delay_seconds", "-0.5"},
        {"ads.primary.fill_delay_seconds", "61"},
        {"ads.secondary.fill_delay_seconds", "1e9"},
        {"ads.secondary.fill", "often"},
        {"render.antialiasing", "ssaa"},
        {"render.shadows", "yes"},
        {"render.scale", "0.4"},
        {"render.scale", "1.5"},
        {"render.scale", "1e-1"},
        {"render.scale", "half"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " <- \"" + c.text + "\"");
        const std::string before = settings.valueText(c.key);
        EXPECT_NE(settings.set(c.key, c.text), "");
        // A refused value must leave the earlier one in place, not clear it or store it halfway.
        EXPECT_EQ(settings.valueText(c.key), before);
    }
    // The scale takes either a number in range or the word "auto"; 0.6 passes where 0.4 and 1.5
    // failed above.
    EXPECT_EQ(settings.set("render.scale", "0.6"), "");
    EXPECT_EQ(settings.set("render.scale", "auto"), "");
    EXPECT_NE(settings.set("probe.marker", std::string(81, 'm')), "");  // the probe reads 80 characters
    EXPECT_EQ(settings.set("probe.marker", std::string(80, 'm')), "");
}

TEST_F(GameSettingsTest, EveryNumberHasBothEnds) {
    for (const auto& key : settings.keys()) {
        if (settings.kindOf(key) != eng::BuildSettings::Kind::Number) continue;
        SCOPED_TRACE(key);
        // 1e300 is still a finite double, so it has to be stopped by an upper limit and not by
        // failing to parse. Walking keys() means a new number declared without both limits fails
        // here with no change to the test.
        EXPECT_NE(settings.problem(key, "1e300"), "");
        EXPECT_NE(settings.problem(key, "-1e300"), "");
        EXPECT_EQ(settings.problem(key, settings.valueText(key)), "");
    }
}

TEST_F(GameSettingsTest, UnknownKeyInAFileIsRefused) {
    eng::log::Capture log;
    // The second argument is the name used in messages, so the log points to the file at fault.
    const std::string err = settings.loadJson(R"({"urls.store": "https://x.example/"})", "typo.json");
    EXPECT_NE(err.find("unknown key \"urls.store\""), std::string::npos) << err;
    EXPECT_TRUE(log.contains("typo.json"));
}

}  // namespace
