/*
 * Drives a table of declared settings through declaring, changing and reading back. Keys are
 * declared with a default and a rule, then changed through "key=value" text, a key and text pair,
 * or JSON, and read by typed getters. The changing calls return an error text, empty on success,
 * and the tests match it against the captured log. A refused value must leave the earlier one in
 * place, so many checks read the setting again after the failure.
 */
#include "engine/services/build_settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"

namespace {

using eng::BuildSettings;
using eng::Fill;
using eng::log::Level;

class BuildSettingsTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, so the tests can rely on all six keys. The order
    // of declaration matters as well, since keys() is compared with it.
    void SetUp() override {
        ASSERT_TRUE(s.declareString("name", "plain"));
        ASSERT_TRUE(s.declareUrl("site", "https://default.example/"));
        ASSERT_TRUE(s.declareNumber("count", 4, {.min = 0, .max = 10}));
        // The lower bound is exclusive and the upper one is not: 0 is refused while 60 is
        // accepted.
        ASSERT_TRUE(s.declareNumber("timeout", 3, {.min = 0, .max = 60, .minExclusive = true}));
        ASSERT_TRUE(s.declareFill("chance", Fill::probability(0.5)));
        // The text "decimal digits" describes the rule and the lambda decides. Its empty check is
        // needed because find_first_not_of also returns npos for an empty string, which would
        // otherwise pass as all digits.
        ASSERT_TRUE(s.declareString("code", "123", {"decimal digits", [](const std::string& v) {
                                                        return !v.empty() && v.find_first_not_of("0123456789") ==
                                                                                 std::string::npos;
                                                    }}));
    }
    // GoogleTest builds a new fixture object for each test, so overrides made in one test do not
    // reach the next.
    BuildSettings s;
};

TEST_F(BuildSettingsTest, DefaultsAreReadBack) {
    EXPECT_EQ(s.getString("name"), "plain");
    EXPECT_EQ(s.getString("site"), "https://default.example/");
    EXPECT_EQ(s.getNumber("count"), 4);
    EXPECT_EQ(s.getFill("chance"), Fill::probability(0.5));
    // Declaration order, not alphabetical order, which would put "chance" first.
    const std::vector<std::string> order = {"name", "site", "count", "timeout", "chance", "code"};
    EXPECT_EQ(s.keys(), order);
}

TEST_F(BuildSettingsTest, OverridesParseByKind) {
    EXPECT_EQ(s.override("name= two words "), "");
    EXPECT_EQ(s.getString("name"), " two words ");  // strings are taken as written
    EXPECT_EQ(s.override("site=https://x.example/?a=1&b=2"), "");
    EXPECT_EQ(s.getString("site"), "https://x.example/?a=1&b=2");  // only the first '=' splits
    // Spaces around the key and around a number are dropped, unlike those in the string value
    // above.
    EXPECT_EQ(s.override(" count = 7.5 "), "");
    EXPECT_EQ(s.getNumber("count"), 7.5);
    EXPECT_EQ(s.set("count", "10"), "");  // bounds are inclusive unless declared otherwise
    EXPECT_EQ(s.getNumber("count"), 10);
    EXPECT_EQ(s.set("timeout", "60"), "");
    EXPECT_EQ(s.getNumber("timeout"), 60);

    // The words are accepted in capitals as well, and surrounding spaces are ignored for fills.
    const std::pair<const char*, Fill> fills[] = {
        {"always", Fill::always()},         {"NEVER", Fill::never()},        {" 0.25 ", Fill::probability(0.25)},
        {"0", Fill::probability(0)},        {"1", Fill::probability(1)},
    };
    for (const auto& [text, want] : fills) {
        SCOPED_TRACE(text);
        EXPECT_EQ(s.set("chance", text), "");
        EXPECT_EQ(s.getFill("chance"), want);
    }
}

TEST_F(BuildSettingsTest, BadValuesAreRefusedAndThePreviousValueKept) {
    struct Case { const char* key; const char* text; };
    // Several entries sit just past a rule: 11 against a maximum of 10, 60.01 against 60, and 0
    // against an exclusive minimum of 0. 1e400 is too large for a double, and 0x5 is a form that
    // strtod would take as 5. " 12" fails because string values keep their spaces and a space is
    // not a digit.
    const Case cases[] = {
        {"count", "abc"}, {"count", ""}, {"count", "5x"}, {"count", "11"}, {"count", "-1"}, {"count", "nan"},
        {"count", "inf"}, {"count", "1e400"}, {"count", "0x5"},
        {"timeout", "0"}, {"timeout", "60.01"},
        {"chance", "1.5"}, {"chance", "-0.1"}, {"chance", "sometimes"}, {"chance", ""},
        {"site", "file:///etc/passwd"}, {"site", "javascript:alert(1)"}, {"site", "ftp://x.example/"},
        {"site", ""}, {"site", "-https://x.example/"}, {"site", "https://"},
        {"code", "12a4"}, {"code", ""}, {"code", " 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " <- \"" + c.text + "\"");
        // Read before the attempt, because earlier tests of the same key in this loop must not
        // have moved it either.
        const std::string before = s.valueText(c.key);
        eng::log::Capture log;
        // Going through override also covers the splitting: the pair "count" and "" becomes
        // "count=", a present key with an empty value.
        const std::string err = s.override(std::string(c.key) + "=" + c.text);
        EXPECT_NE(err.find(c.key), std::string::npos) << err;
        EXPECT_NE(err.find("expected"), std::string::npos) << err;
        EXPECT_EQ(s.valueText(c.key), before);
        EXPECT_EQ(log.count(Level::Error), 1);
        EXPECT_TRUE(log.contains(err));
    }
}

TEST_F(BuildSettingsTest, MalformedOverridesAndUnknownKeysAreRefused) {
    // "count" has no equals sign, "=5" and "  =5" have no key once spaces are dropped, and
    // "Count=1" fails because keys are case-sensitive.
    const char* cases[] = {"count", "=5", "  =5", "", "nosuch=1", "Count=1"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        eng::log::Capture log;
        EXPECT_NE(s.override(text), "");
        EXPECT_EQ(log.count(Level::Error), 1);
    }
    EXPECT_EQ(s.getNumber("count"), 4);
    EXPECT_NE(s.set("nosuch", "1").find("unknown key \"nosuch\""), std::string::npos);
    EXPECT_FALSE(s.isDeclared("nosuch"));
}

TEST_F(BuildSettingsTest, ValueTextIsAcceptedBack) {
    // 0.1 and 0.3 have no exact binary form, so valueText must print enough digits for the same
    // double to come back.
    ASSERT_EQ(s.set("count", "0.1"), "");
    ASSERT_EQ(s.set("chance", "0.3"), "");
    for (const auto& key : s.keys()) {
        SCOPED_TRACE(key);
        const std::string text = s.valueText(key);
        EXPECT_EQ(s.set(key, text), "");
        EXPECT_EQ(s.valueText(key), text);
    }
    EXPECT_EQ(s.getNumber("count"), 0.1);
}

TEST_F(BuildSettingsTest, JsonAppliesGoodKeysAndRefusesTheRest) {
    eng::log::Capture log;
    // Good and bad keys are mixed on purpose: a bad value costs its own key, while "name" and
    // "chance" still take effect.
    const std::string err = s.loadJson(R"({
        "name": "from file",
        "count": 99,
        "timeout": "5",
        "chance": 0.75,
        "site": 42,
        "code": null,
        "extra": "x"
    })", "test.json");
    EXPECT_EQ(s.getString("name"), "from file");
    EXPECT_EQ(s.getFill("chance"), Fill::probability(0.75));
    EXPECT_EQ(s.getNumber("count"), 4);    // out of range
    EXPECT_EQ(s.getNumber("timeout"), 3);  // a number written as a string is not a number
    EXPECT_EQ(s.getString("site"), "https://default.example/");
    EXPECT_EQ(s.getString("code"), "123");
    // One error for each refused key: count is over 10, timeout is a string, site is a number,
    // code is null and extra was not declared.
    EXPECT_EQ(log.count(Level::Error), 5);
    for (const char* key : {"count", "timeout", "site", "code", "extra"}) {
        SCOPED_TRACE(key);
        // Searching with the quotes included keeps a key from matching inside some other word of
        // the message.
        EXPECT_NE(err.find(std::string("\"") + key + "\""), std::string::npos);
    }
    EXPECT_NE(err.find("test.json"), std::string::npos);
    EXPECT_NE(err.find("unknown key \"extra\""), std::string::npos);
}

TEST_F(BuildSettingsTest, FillTakesWordsOrProbabilitiesFromJson) {
    EXPECT_EQ(s.loadJson(R"({"chance": "never"})", "a"), "");
    EXPECT_EQ(s.getFill("chance"), Fill::never());
    // A JSON integer serves as a probability, whereas the boolean and the object below are
    // refused.
    EXPECT_EQ(s.loadJson(R"({"chance": 1})", "b"), "");
    EXPECT_EQ(s.getFill("chance"), Fill::probability(1));
    EXPECT_NE(s.loadJson(R"({"chance": true})", "c"), "");
    EXPECT_NE(s.loadJson(R"({"chance": {"p": 0.5}})", "d"), "");
    EXPECT_EQ(s.getFill("chance"), Fill::probability(1));
}

TEST_F(BuildSettingsTest, BrokenDocumentsLoadNothing) {
    // Some of these hold a valid "name" before the broken part, so the later check that it is
    // still "plain" shows that nothing is applied until the whole document has parsed. 42 and
    // "name" are valid JSON but not objects.
    const char* docs[] = {"", "{", R"({"name": "x",})", R"(["name", "x"])", "42", "\"name\"",
                          R"({"name": "x"} trailing)", "88888e88888888888888888888888",
                          R"({"count": 1e99999})"};  // numbers too large for any type
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        eng::log::Capture log;
        const std::string err = s.loadJson(doc, "broken.json");
        EXPECT_NE(err.find("broken.json"), std::string::npos) << err;
        EXPECT_NE(err.find("nothing loaded"), std::string::npos) << err;
        EXPECT_EQ(log.count(Level::Error), 1);
        EXPECT_EQ(s.getString("name"), "plain");
    }
}

TEST_F(BuildSettingsTest, MalformedJsonIsOneLineWithItsLineAndColumn) {
    eng::log::Capture log;
    const std::string err = s.loadJson("{\n  \"name\": \"x\",\n  \"count\" 2\n}", "settings.json");
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(err.rfind("build settings: settings.json:3:11: malformed JSON: ", 0), 0u) << err;
    EXPECT_EQ(err.find("json.exception"), std::string::npos) << err;
    EXPECT_EQ(log.count(Level::Error), 1);
    EXPECT_EQ(s.getString("name"), "plain");
}

TEST_F(BuildSettingsTest, DeepNestingIsRefusedWhole) {
    const std::size_t depth = 100000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    // The second document has a valid "count": 1 ahead of the deep value. The count staying at 4
    // shows that the limit refuses the document as a whole.
    for (const std::string& doc : {R"({"count": )" + deep + "}", R"({"name": "x", "count": 1, "z": )" + deep + "}"}) {
        eng::log::Capture log;
        const std::string err = s.loadJson(doc, "deep.json");  // used to overflow the stack
        EXPECT_NE(err.find("nested more than 16 deep"), std::string::npos) << err.substr(0, 200);
        EXPECT_EQ(err.find('\n'), std::string::npos);
        EXPECT_EQ(log.count(Level::Error), 1);
        EXPECT_EQ(s.getNumber("count"), 4);
    }
}

TEST_F(BuildSettingsTest, ProblemSaysWhyWithoutLoggingOrChangingAnything) {
    eng::log::Capture log;
    EXPECT_EQ(s.problem("count", "7"), "");
    // 1e308 still fits a double, so it is the range that refuses it, not the number parsing.
    EXPECT_EQ(s.problem("count", "1e308"), R"("count": expected a number from 0 to 10, got "1e308")");
    EXPECT_EQ(s.problem("nope", "1"), R"(unknown key "nope")");
    EXPECT_EQ(s.getNumber("count"), 4);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(BuildSettingsTest, FilesAreReadOrRefusedByName) {
    const auto dir = std::filesystem::path(STUNTLINE_BINARY_DIR) / "test_build_settings";
    std::filesystem::create_directories(dir);
    const auto good = dir / "good.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadFile opens it.
    std::ofstream(good) << R"({"name": "on disk", "count": 2})";
    EXPECT_EQ(s.loadFile(good.string()), "");
    EXPECT_EQ(s.getString("name"), "on disk");
    EXPECT_EQ(s.getNumber("count"), 2);

    const auto missing = (dir / "missing.json").string();
    // The folder is not emptied between runs, so the absence of this file has to be ensured.
    std::filesystem::remove(missing);
    const std::string err = s.loadFile(missing);
    EXPECT_NE(err.find(missing), std::string::npos);
    EXPECT_EQ(s.loadFile(dir.string()).empty(), false);  // a folder is not a settings file
    const auto fifo = (dir / "fifo.json").string();
    // mkfifo fails if the path exists, so a pipe left by an earlier run must go first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_NE(s.loadFile(fifo).find("not a regular file"), std::string::npos);  // refused, not read for ever
    EXPECT_EQ(s.getString("name"), "on disk");
}

TEST(BuildSettings, BadDeclarationsAreRefused) {
    BuildSettings s;
    eng::log::Capture log;
    EXPECT_TRUE(s.declareNumber("n", 1, {.min = 0, .max = 2}));
    EXPECT_FALSE(s.declareNumber("n", 1));                      // twice
    EXPECT_FALSE(s.declareNumber("m", 5, {.min = 0, .max = 2})); // default out of range
    EXPECT_FALSE(s.declareUrl("u", "file:///x"));
    EXPECT_FALSE(s.declareFill("f", Fill::probability(2)));
    EXPECT_FALSE(s.declareString("", "x"));
    // override splits at the first equals sign, so a key containing one could not be addressed
    // that way.
    EXPECT_FALSE(s.declareString("a=b", "x"));
    // A default must pass its own rule, and "x" does not.
    EXPECT_FALSE(s.declareString("d", "x", {"digits", [](const std::string& v) { return v == "1"; }}));
    EXPECT_EQ(s.keys(), std::vector<std::string>{"n"});
    // Seven refusals make seven errors, and the keys check above shows that none of them left a
    // key behind.
    EXPECT_EQ(log.count(Level::Error), 7);
}

TEST(BuildSettings, WrongGettersLogAndReturnEmpty) {
    BuildSettings s;
    s.declareNumber("n", 1);
    s.declareString("t", "text");
    // Started after the declarations, so the four errors counted below come from the getters
    // alone.
    eng::log::Capture log;
    EXPECT_EQ(s.getString("n"), "");
    EXPECT_EQ(s.getNumber("t"), 0);
    // Fill::never() is the fallback for a fill that cannot be read, as "" and 0 are for strings
    // and numbers.
    EXPECT_EQ(s.getFill("n"), Fill::never());
    EXPECT_EQ(s.getNumber("absent"), 0);
    EXPECT_EQ(log.count(Level::Error), 4);
    EXPECT_TRUE(log.contains("absent"));
}

// Bounds that are not set are left out of the wording. The same phrase follows "expected" in the
// message for a refused value, as in "a number from 0 to 10".
TEST(NumberRange, DescribesItsBounds) {
    EXPECT_EQ(eng::NumberRange{}.describe(), "a number");
    EXPECT_EQ((eng::NumberRange{.min = 0}).describe(), "a number of at least 0");
    EXPECT_EQ((eng::NumberRange{.min = 0, .max = 1.5}).describe(), "a number from 0 to 1.5");
    EXPECT_EQ((eng::NumberRange{.min = 0, .max = 60, .minExclusive = true}).describe(),
              "a number above 0 and at most 60");
}

}  // namespace
