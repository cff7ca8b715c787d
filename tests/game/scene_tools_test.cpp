// The designers' scene tools on a small catalogue of their own: each command's edit, the
// refusals (and the file left as it was), and the spawn points copied in world space.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/effects/scene_tools/scene_tools.hpp"
#include "game_fixture.hpp"

using namespace game::scenetools;
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Tests reach these objects by position, so their order must hold: City is 0, Spawns 1, Old Crate
// 2, Watcher 3 and LevelManager 4; within City the blocks are 0 and 1, Lamp 1 is 2 and Tree is 3.
// Block B carries two renderers of one colour so that a count of objects and a count of renderers
// differ.
const char* kScene = R"({"version": 1, "objects": [
 {"name": "City", "children": [
   {"name": "Block A", "components": [{"type": "MeshRenderer", "fields": {"color": "#3a3d44"}}, {"type": "BoxCollider"}, {"type": "MeshCollider"}]},
   {"name": "Block B", "components": [{"type": "MeshRenderer", "fields": {"color": "#3a3d44"}}, {"type": "MeshRenderer", "fields": {"color": "#3a3d44"}}]},
   {"name": "Lamp 1", "tag": "Barrier", "components": [{"type": "MeshRenderer", "fields": {"color": "#ffffff"}}], "children": [
     {"name": "Lamp Bulb"}]},
   {"name": "Tree", "children": [{"name": "Lamp 2"}]}]},
 {"name": "Spawns", "transform": {"position": [10, 0, 0], "rotation": [0, 90, 0]}, "children": [
   {"name": "P0", "transform": {"position": [0, 1, 5]}},
   {"name": "P1", "transform": {"position": [2, 1, 0], "rotation": [0, 45, 0]}}]},
 {"name": "Old Crate", "tag": "Car", "transform": {"position": [3, 0, 4], "rotation": [0, 30, 0], "scale": [2, 2, 2]}},
 {"name": "Watcher", "components": [{"type": "CameraRig", "fields": {"target": "City/Lamp 1"}}]},
 {"name": "LevelManager", "components": [{"type": "LevelsManagement", "fields": {"levelData": [
   {"playerPosition": [[0, 0, 0]], "levelTarget": 10}, {"levelTarget": 20}]}}]}
]}
)";

// dir must be declared before scene, which is built from it. The process id keeps test processes
// that run at once out of each other's folder. out and err gather text over all the tool() calls
// of a test, so an exact comparison, or a search that older text could satisfy, needs them cleared
// first.
struct SceneTools : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("stuntline-tools-" + std::to_string(::getpid()));
    fs::path scene = dir / "yard.json";
    std::ostringstream out, err;
    SceneTools() {
        gametest::registerOnce();
        // Process ids are reused, so a folder left by an earlier run may have this name.
        fs::remove_all(dir);
        fs::create_directories(dir / "templates");
        // The unnamed stream closes at the end of its statement, so the file is complete before a
        // tool reads it.
        std::ofstream(dir / "catalogue.json") << R"({"scenes": [{"index": 0, "name": "Yard", "file": "yard.json"}],
            "templates": [{"name": "crate", "file": "templates/crate.json"}]})";
        std::ofstream(dir / "templates/crate.json") << R"({"object": {"name": "Crate", "transform": {"scale": [1, 1, 1]},
            "components": [{"type": "BoxCollider"}]}})";
        std::ofstream(scene) << kScene;
    }
    ~SceneTools() override { fs::remove_all(dir); }
    // Returns the raw text, so comparing two calls shows even a change of spacing. It follows
    // scene, which one test points elsewhere for a while.
    std::string text() const {
        std::ifstream f(scene);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    json doc() const { return json::parse(text()); }
    // The scene path goes in behind the command: {"untag", "--tag", "a"} becomes {"untag", path,
    // "--tag", "a"}. args must hold at least the command, and is taken by value so that the
    // caller's list stays as it was. A parse failure gives 2; otherwise the code is the one from
    // run().
    int tool(std::vector<std::string> args) {
        args.insert(args.begin() + 1, scene.string());
        Options o;
        std::string error;
        if (!parseArgs(args, o, error)) {
            err << error;
            return 2;
        }
        return run(o, out, err);
    }
};

}  // namespace

TEST_F(SceneTools, MaterialsAreCountedChangedAndListed) {
    // Counts objects, not renderers: Block A and Block B give 2, and the white lamp does not
    // match.
    EXPECT_EQ(tool({"count-materials", "--under", "City", "--material", "#3a3d44"}), 0);
    EXPECT_NE(out.str().find("total obj found: 2"), std::string::npos);
    // Counts renderers: one on Block A and two on Block B give 3. The new colour is typed as text
    // but must be stored as a JSON array.
    EXPECT_EQ(tool({"change-materials", "--under", "City", "--from", "#3a3d44", "--to", "[1, 0, 0]"}), 0);
    EXPECT_NE(out.str().find("Objects Material changed: 3"), std::string::npos) << "both of Block B's renderers";
    json d = doc();
    EXPECT_EQ(d["objects"][0]["children"][1]["components"][1]["fields"]["color"], json::array({1, 0, 0}));
    const std::string after = text();
    EXPECT_EQ(tool({"change-materials", "--under", "City", "--from", "#3a3d44", "--to", "#000000"}), 0);
    EXPECT_NE(out.str().find("Objects Material changed: 0"), std::string::npos);
    EXPECT_EQ(text(), after) << "no match: the file is left as it was";
    // The next check compares the whole output, so the text of the earlier commands has to go.
    out.str("");
    EXPECT_EQ(tool({"list-materials", "--object", "City/Block B"}), 0);
    EXPECT_EQ(out.str(), "Material0 Name: [1,0,0]\nMaterial1 Name: [1,0,0]\n");
    EXPECT_EQ(tool({"assign-material", "--material", "#ff8800"}), 0);
    EXPECT_EQ(doc()["objects"][0]["children"][2]["components"][0]["fields"]["color"], "#ff8800") << "the Barrier lamp";
}

TEST_F(SceneTools, ObjectsAreDeletedSwappedUntaggedAndGivenColliders) {
    EXPECT_EQ(tool({"add-mesh-colliders", "--under", "City"}), 0);
    // Block A starts with three components, a MeshCollider among them, so four shows that having
    // one already does not stop another being added.
    EXPECT_EQ(doc()["objects"][0]["children"][0]["components"].size(), 4u);
    EXPECT_EQ(tool({"replace-with-template", "--object", "Old Crate", "--template", "crate"}), 0);
    // Still index 2: the replacement takes the old object's place in the list.
    json crate = doc()["objects"][2];
    EXPECT_EQ(crate["template"], "crate");
    EXPECT_EQ(crate["name"], "Old Crate");
    EXPECT_EQ(crate["transform"]["position"], json::array({3, 0, 4}));
    EXPECT_FALSE(crate["transform"].contains("scale")) << "its place and turn, the template's own size";
    EXPECT_FALSE(crate.contains("tag"));
    EXPECT_EQ(tool({"untag", "--tag", "Barrier"}), 0);
    EXPECT_FALSE(doc()["objects"][0]["children"][2].contains("tag"));
    // "Lamp 1" is what the Watcher follows: deleting it would leave a dangling reference.
    const std::string before = text();
    EXPECT_EQ(tool({"remove-by-prefix", "--under", "City", "--prefix", "Lamp"}), 1);
    EXPECT_NE(err.str().find("dangling reference"), std::string::npos) << err.str();
    EXPECT_EQ(text(), before);
    // Under Tree only Lamp 2 matches, and nothing refers to it. The option may be repeated, and a
    // prefix that matches nothing, such as Bush, is no error.
    EXPECT_EQ(tool({"remove-by-prefix", "--under", "City/Tree", "--prefix", "Lamp", "--prefix", "Bush"}), 0);
    // Either a missing list or an empty one will do.
    EXPECT_FALSE(doc()["objects"][0]["children"][3].contains("children") &&
                 !doc()["objects"][0]["children"][3]["children"].empty());
}

TEST_F(SceneTools, SpawnPointsGoIntoTheDriftRecordsInWorldSpace) {
    EXPECT_EQ(tool({"copy-spawn-points", "--points", "Spawns/P0", "--points", "Spawns/P1"}), 0) << err.str();
    json records = doc()["objects"][4]["components"][0]["fields"]["levelData"];
    // Spawns turns its children a quarter right: local (0, 1, 5) lands at (10 + 5, 1, 0).
    EXPECT_EQ(records[0]["playerPosition"][0], json::array({15.0, 1.0, 0.0}));
    // P0 has no rotation of its own, so it takes the quarter turn of Spawns.
    EXPECT_EQ(records[0]["playerRotation"][0], json::array({0.0, 90.0, 0.0}));
    // The quarter turn sends local (x, z) to (z, -x): P1's (2, 0) becomes (0, -2), and adding the
    // parent's x of 10 gives (10, 1, -2). Its facing is 90 + 45 = 135.
    EXPECT_EQ(records[1]["playerPosition"][0], json::array({10.0, 1.0, -2.0}));
    EXPECT_EQ(records[1]["playerRotation"][0], json::array({0.0, 135.0, 0.0})) << "a record without the lists gets them";
    EXPECT_EQ(records[1]["levelTarget"], 20);
    const std::string before = text();
    // Three points do not fit two records, and the whole command is refused rather than the first
    // two being copied.
    EXPECT_EQ(tool({"copy-spawn-points", "--points", "Spawns/P0", "--points", "Spawns/P1", "--points", "Spawns/P0"}), 1);
    EXPECT_NE(err.str().find("only 2 drift records"), std::string::npos);
    EXPECT_EQ(text(), before);
}

TEST_F(SceneTools, BadInputIsRefusedWithAReasonAndTheFileKept) {
    // A code of 1 can only come from run(), since tool() turns every parse failure into 2.
    struct Case { std::vector<std::string> args; int code; std::string says; };
    const std::vector<Case> cases = {
        {{"paint"}, 2, "unknown command 'paint'"},
        {{"count-materials", "--under", "City"}, 2, "needs --material"},
        {{"untag", "--under", "City"}, 2, "takes no --under"},
        {{"untag", "--tag", "a", "--tag", "b"}, 2, "more than once"},
        {{"count-materials", "--under", "City/Nowhere", "--material", "x"}, 1, "no object at 'City/Nowhere'"},
        {{"replace-with-template", "--object", "Old Crate", "--template", "barrel"}, 1, "no template named 'barrel'"},
        {{"list-materials", "--object", "Spawns"}, 1, "has no MeshRenderer"},
    };
    const std::string before = text();
    for (const Case& c : cases) {
        // Without this, a message from an earlier case could satisfy the search.
        err.str("");
        EXPECT_EQ(tool(c.args), c.code) << c.args[0];
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_EQ(text(), before);
    }
    // Only the file named is written: not through a link, nor through one left at the
    // temporary file's name.
    const fs::path outside = dir / "outside.json";
    // The target is a valid scene, so its content gives no other reason for a refusal.
    std::ofstream(outside) << kScene;
    const fs::path link = dir / "link.json";
    fs::create_symlink(outside, link);
    const fs::path real = scene;
    // tool() and text() both follow scene, so it has to be put back before the file is compared
    // again.
    scene = link;
    err.str("");
    EXPECT_EQ(tool({"untag"}), 1);
    EXPECT_NE(err.str().find("is a symbolic link"), std::string::npos) << err.str();
    scene = dir / "templates";
    err.str("");
    EXPECT_EQ(tool({"untag"}), 1);
    EXPECT_NE(err.str().find("is not a plain file"), std::string::npos) << err.str();
    scene = dir / "missing.json";
    err.str("");
    EXPECT_EQ(tool({"untag"}), 1);
    EXPECT_NE(err.str().find("no such file"), std::string::npos) << err.str();
    scene = real;
    // Appending with += adds no separator, which gives yard.json.tmp- and the process id. The tool
    // runs inside this process, so its id is the same.
    fs::path trap = scene;
    trap += ".tmp-" + std::to_string(::getpid());
    fs::create_symlink(outside, trap);
    err.str("");
    EXPECT_EQ(tool({"untag"}), 1);
    EXPECT_NE(err.str().find("cannot create"), std::string::npos) << err.str();
    EXPECT_EQ(text(), before);
    // Both links lead to this file, so one comparison covers both attempts.
    std::ifstream o(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(o), {}), kScene) << "nothing written through the link";
    // The loop at the end rejects names with .tmp- in them, so the test's own link must go first.
    fs::remove(trap);

    // The misspelt key is deliberate: the scene is checked before the edit, and the refusal has to
    // name the key.
    std::ofstream(scene) << R"({"version": 1, "objects": [{"name": "A", "chidren": []}]})";
    err.str("");
    EXPECT_EQ(tool({"untag"}), 1);
    EXPECT_NE(err.str().find("does not load as it is"), std::string::npos);
    EXPECT_NE(err.str().find("chidren"), std::string::npos);
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos);
}
