// The scene catalogue: the build list and the template index, read from files, given to the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/catalogue.hpp"
#include "test_support.hpp"

using namespace eng;
using namespace enginetest;
namespace fs = std::filesystem;

namespace {

// Writes small catalogues, scenes and templates to disk, loads them and installs the result in an
// engine to see when each file is read and how its faults are reported. The catalogue is checked
// as a whole on loading, while a scene file is opened only when its scene is, so a broken or
// absent one does not stop installation. The plain Catalogue tests need no files: they parse text
// from memory and check the path rule directly.
struct CatalogueFiles : ::testing::Test, EngineFixture {
    fs::path dir;
    // The folder takes the running test's name, so tests do not see each other's files, and is
    // emptied first to drop what an earlier run left.
    CatalogueFiles() {
        dir = fs::path(STUNTLINE_BINARY_DIR) / "test_data" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "templates");
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // load reads it. Binary mode keeps the bytes as given.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::shared_ptr<const data::Catalogue> load(std::string& error) {
        return data::Catalogue::load((dir / "catalogue.json").string(), error);
    }
};

// Parses from memory under a fixed file name, the one that expected messages begin with.
std::shared_ptr<const data::Catalogue> parse(const std::string& text, std::string& error) {
    return data::Catalogue::parse(text, "catalogue.json", "", error);
}

}  // namespace

TEST_F(CatalogueFiles, GivesTheEngineItsBuildListAndTemplatesByName) {
    // The indexes are listed as 1, 0, 2 on purpose: scenes() must return them in index order,
    // whatever their order in the file.
    write("catalogue.json", R"({"version": 1,
      "scenes": [{"index": 1, "name": "Second", "file": "second.json"}, {"index": 0, "name": "First", "file": "first.json"},
                 {"index": 2, "name": "Broken", "file": "broken.json"}],
      "templates": [{"name": "loading screen canvas 2", "file": "templates/canvas.json"}]})");
    write("first.json", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "first"}}]}]})");
    write("second.json", R"({"objects": [{"template": "loading screen canvas 2", "name": "Canvas"}]})");
    write("broken.json", R"({"objects": [{"name": "B", "components": [{"type": "Recorder", "fields": {"label": "broken"}}]},)");
    write("templates/canvas.json", R"({"object": {"name": "Canvas", "components": [{"type": "Recorder", "fields": {"label": "canvas"}}]}})");
    std::string error;
    auto cat = load(error);
    ASSERT_TRUE(cat) << error;
    ASSERT_EQ(cat->scenes().size(), 3u);
    EXPECT_EQ(cat->scenes()[0].name, "First");  // by build index
    EXPECT_EQ(cat->scene(1)->name, "Second");
    EXPECT_EQ(cat->scene("Broken")->index, 2);
    // Installing succeeds although broken.json is cut short, because scene files are not read at
    // this point.
    ASSERT_TRUE(cat->install(engine));
    EXPECT_EQ(engine.buildList().size(), 3u);

    ASSERT_TRUE(engine.openSceneNow(*engine.findBuildEntry(0)));
    EXPECT_EQ(count("first.awake"), 1);
    auto op = engine.loadSceneAsync("Second");
    // The limit of ten frames turns a load that never ends into a failed check instead of a hang.
    for (int i = 0; i < 10 && !op->isDone(); ++i) frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Second");
    EXPECT_EQ(count("canvas.awake"), 1);

    // A broken file: one message naming it, and the game goes on where it was.
    log::Capture cap;
    // The name is in the build list, so the request is accepted. The damage shows a frame later as
    // one logged error, and "Second" stays active.
    EXPECT_TRUE(engine.loadScene("Broken"));
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Second");
    EXPECT_EQ(cap.count(log::Level::Error), 1);
    EXPECT_TRUE(cap.contains((dir / "broken.json").string() + ": $: malformed JSON"));
    EXPECT_EQ(count("broken.awake"), 0);

    // Templates are found by their listed name only.
    GameObject* t = engine.loadTemplate("loading screen canvas 2");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name(), "Canvas");
    cap.clear();
    // Two kinds of refusal: "canvas" is a fair name that is not listed, although canvas.json
    // exists, while the names with a slash are turned down for their characters.
    EXPECT_FALSE(engine.loadTemplate("canvas"));
    EXPECT_FALSE(engine.loadTemplate("../templates/canvas"));
    EXPECT_FALSE(engine.loadTemplate("templates/canvas.json"));
    EXPECT_TRUE(cap.contains("lists no template named \"canvas\""));
    EXPECT_TRUE(cap.contains("template names may not hold"));
}

TEST_F(CatalogueFiles, AMissingFileIsFoundWhenItsSceneOpens) {
    write("catalogue.json", R"({"scenes": [{"index": 0, "name": "Gone", "file": "gone.json"}]})");
    std::string error;
    auto cat = load(error);
    // An entry whose file is absent still loads and installs; only opening the scene reports it. A
    // missing catalogue, in contrast, fails at once and reports through the error argument.
    ASSERT_TRUE(cat) << error;
    ASSERT_TRUE(cat->install(engine));
    log::Capture cap;
    EXPECT_FALSE(engine.openSceneNow(*engine.findBuildEntry(0)));
    EXPECT_TRUE(cap.contains((dir / "gone.json").string() + ": the file does not exist"));
    fs::remove(dir / "catalogue.json");
    EXPECT_FALSE(load(error));
    EXPECT_NE(error.find("catalogue.json: the file does not exist"), std::string::npos) << error;
}

TEST(Catalogue, RefusesABadCatalogueWithOneMessage) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text has one fault, paired with a part of its message that includes the JSON path. A
    // duplicate is reported at the second entry and points back to the first.
    const Case cases[] = {
        {R"({"scenes": [)", "catalogue.json: $: malformed JSON"},
        {R"({"templates": []})", "catalogue.json: $: expected the build list under \"scenes\""},
        {R"({"scenes": {}})", "$.scenes: expected a list of scenes, found an object"},
        {R"({"scenes": [], "levels": []})", "$.levels: unknown key \"levels\""},
        {R"({"scenes": [{"name": "A", "file": "a.json"}]})", "$.scenes[0]: expected \"index\", the scene's build index"},
        {R"({"scenes": [{"index": -1, "name": "A", "file": "a.json"}]})", "$.scenes[0].index: expected a build index (an integer from 0), found the number -1"},
        {R"({"scenes": [{"index": 0, "name": "", "file": "a.json"}]})", "$.scenes[0].name: expected a non-empty text"},
        {R"({"scenes": [{"index": 0, "name": "A", "file": "a.json"}, {"index": 0, "name": "B", "file": "b.json"}]})",
         "$.scenes[1].index: duplicate build index 0 (already used at $.scenes[0])"},
        {R"({"scenes": [{"index": 0, "name": "A", "file": "a.json"}, {"index": 1, "name": "A", "file": "b.json"}]})",
         "$.scenes[1].name: duplicate scene name \"A\" (already used at $.scenes[0])"},
        {R"({"scenes": [{"index": 0, "name": "A", "file": "../a.json"}]})", "$.scenes[0].file: expected a file path inside the catalogue's folder"},
        {R"({"scenes": [], "templates": [{"name": "a/b", "file": "t.json"}]})", "$.templates[0].name: expected a template name without '/'"},
        {R"({"scenes": [], "templates": [{"name": "t", "file": "t.json"}, {"name": "t", "file": "u.json"}]})",
         "$.templates[1].name: duplicate template name \"t\""},
        {R"({"scenes": [], "templates": [{"name": "t", "file": "/etc/passwd"}]})", "$.templates[0].file: expected a file path inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parse(c.text, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // No line break may appear, which keeps each refusal to a single line in the log.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    // An empty build list is valid; only a missing one is refused.
    auto empty = parse(R"({"scenes": []})", error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->scenes().empty());
}

TEST(Catalogue, FilePathsStayInsideTheCatalogueFolder) {
    // Only a whole ".." step climbs out of a folder, so "..hidden.json" passes.
    for (const char* ok : {"a.json", "scenes/menu.json", "x/y/z w.json", "..hidden.json"}) EXPECT_TRUE(data::isContainedRelativePath(ok)) << ok;
    // The rule looks at the form of the path and does not resolve it: "a/../b.json" is refused
    // although it would end inside the folder.
    for (const char* bad : {"", "/abs.json", "../a.json", "a/../b.json", "a//b.json", "./a.json", "a\\b.json", "a/", "a\tb"})
        EXPECT_FALSE(data::isContainedRelativePath(bad)) << bad;
}
