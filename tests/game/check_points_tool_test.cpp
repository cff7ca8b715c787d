// The ring-course tool: in play on a course object (CreateLevel_) and as the scene tool's
// "set-check-points" on a small scene file of its own, with its refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/effects/scene_tools/scene_tools.hpp"
#include "game/level/level_manager.hpp"
#include "game/objects/create_level.hpp"
#include "game_fixture.hpp"

using namespace game;
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Runs the ring-course tool on a throwaway scene file through its command-line entry and, in play,
// through the component's own methods. The fixture writes the scene below and a one-entry
// catalogue to a temporary folder, and the tests compare that file before and after. Exit codes
// carry the outcome: 0 for done, 1 for a refusal, 2 for arguments that do not parse. In play the
// tool needs levelmanager_ set first, since SetCheckPoints fills the positions that
// CreateOldPoints then turns back into objects.
const char* kCourse = R"({"version": 1, "objects": [
 {"name": "Course", "transform": {"position": [100, 0, 0], "rotation": [0, 90, 0]}, "children": [
   {"name": "Ring A", "transform": {"position": [0, 2, 10]}},
   {"name": "Ring B", "transform": {"position": [5, 3, 0]}}]},
 {"name": "Empty Course"},
 {"name": "Rings", "components": [{"type": "LevelManager", "fields": {"ringPosition": [[1, 1, 1]]}}]}
]}
)";

struct CheckPointsTool : ::testing::Test {
    // The process id keeps test processes running side by side apart. Members are initialised in
    // declaration order, so dir has to stay above scene, which is built from it.
    fs::path dir = fs::temp_directory_path() / ("stuntline-rings-" + std::to_string(::getpid()));
    fs::path scene = dir / "course.json";
    std::ostringstream out, err;
    CheckPointsTool() {
        gametest::registerOnce();
        // Clears what an aborted run with the same process id may have left, as the refusal test
        // counts the files in here.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // tool reads it.
        std::ofstream(dir / "catalogue.json") << R"({"scenes": [{"index": 0, "name": "Course", "file": "course.json"}], "templates": []})";
        std::ofstream(scene) << kCourse;
    }
    ~CheckPointsTool() override { fs::remove_all(dir); }
    std::string text(const fs::path& p) const {
        std::ifstream f(p);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // Slips the file path in right after the command name, so args must hold at least the command.
    // Argument errors go to the same err stream as the tool's own messages, and that stream keeps
    // growing over the calls of one test.
    int tool(std::vector<std::string> args, const fs::path& file) {
        args.insert(args.begin() + 1, file.string());
        scenetools::Options o;
        std::string error;
        if (!scenetools::parseArgs(args, o, error)) {
            err << error;
            return 2;
        }
        return scenetools::run(o, out, err);
    }
};

}  // namespace

// Ring A's local z of 10 adds 10 to the course's x of 100, hence 110; Ring B's local x of 5
// becomes a z of -5. The new list replaces the old [1, 1, 1] instead of growing it.
TEST_F(CheckPointsTool, TheCoursesMarkersBecomeRingPositionsInWorldSpaceAndAreHidden) {
    ASSERT_EQ(tool({"set-check-points", "--course", "Course"}, scene), 0) << err.str();
    EXPECT_NE(out.str().find("Ring positions set: 2"), std::string::npos);
    json d = json::parse(text(scene));
    // Turned 90 degrees about y: local +z is world +x, local +x is world -z.
    EXPECT_EQ(d["objects"][2]["components"][0]["fields"]["ringPosition"], json::parse("[[110, 2, 0], [100, 3, -5]]"));
    EXPECT_EQ(d["objects"][0]["children"][0]["active"], false);
    EXPECT_EQ(d["objects"][0]["children"][1]["active"], false);
}

TEST_F(CheckPointsTool, RefusalsLeaveEveryFileAsItWas) {
    const std::string before = text(scene);
    EXPECT_EQ(tool({"set-check-points", "--course", "Empty Course"}, scene), 1);
    EXPECT_NE(err.str().find("no marker children"), std::string::npos);
    EXPECT_EQ(tool({"set-check-points", "--course", "Nowhere"}, scene), 1);
    // Here the named controller exists but carries no LevelManager, which is refused like a
    // missing one.
    EXPECT_EQ(tool({"set-check-points", "--course", "Course", "--controller", "Course"}, scene), 1);
    EXPECT_NE(err.str().find("no ring controller"), std::string::npos);
    // A dry run reports success, so only the comparison below shows that it wrote nothing.
    EXPECT_EQ(tool({"set-check-points", "--course", "Course", "--dry-run"}, scene), 0);
    EXPECT_EQ(text(scene), before);
    // Only the plain file named is written: a link to it is refused, so is a folder.
    fs::create_symlink(scene, dir / "link.json");
    EXPECT_EQ(tool({"set-check-points", "--course", "Course"}, dir / "link.json"), 1);
    EXPECT_NE(err.str().find("symbolic link"), std::string::npos);
    EXPECT_EQ(tool({"set-check-points", "--course", "Course"}, dir), 1);
    EXPECT_EQ(tool({"set-check-points"}, scene), 2);  // --course is required
    EXPECT_EQ(text(scene), before);
    EXPECT_EQ(fs::directory_iterator(dir) == fs::directory_iterator(), false);
    int files = 0;
    // The expected three are the catalogue, the scene and the link made above.
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() || e.is_symlink();
    EXPECT_EQ(files, 3) << "no temporary files left behind";
}

TEST_F(CheckPointsTool, TwoRingControllersNeedOneNamed) {
    json d = json::parse(kCourse);
    // Read the braces from the inside: a key with its value, then the object around it, then the
    // one-element component array.
    d["objects"].push_back({{"name", "More Rings"}, {"components", {{{"type", "LevelManager"}}}}});
    std::ofstream(scene) << d.dump();
    EXPECT_EQ(tool({"set-check-points", "--course", "Course"}, scene), 1);
    EXPECT_NE(err.str().find("name one with --controller"), std::string::npos);
    EXPECT_EQ(tool({"set-check-points", "--course", "Course", "--controller", "More Rings"}, scene), 0) << err.str();
    // More Rings has no "fields" entry at all, so the tool has to create it along with the
    // positions.
    EXPECT_EQ(json::parse(text(scene))["objects"][3]["components"][0]["fields"]["ringPosition"].size(), 2u);
}

struct CreateLevelInPlay : ::testing::Test, gametest::GameFixture {};

TEST_F(CreateLevelInPlay, SetCheckPointsCreateOldPointsAndRemoveRigidbody) {
    CreateLevel_* tool = nullptr;
    LevelManager* rings = nullptr;
    // This builder fills the two captured pointers, so the test touches them only after open(0).
    scenes({{"Course", [&](eng::Scene& s) {
                 rings = s.createObject("Rings")->addComponent<LevelManager>();
                 eng::GameObject* course = s.createObject("Course");
                 course->transform().setPosition({0, 0, 50});
                 for (int k = 0; k < 3; ++k) {
                     eng::GameObject* m = s.createObject("Marker", course);
                     m->transform().setLocalPosition({static_cast<float>(k), 1, 0});
                     m->addComponent<eng::Rigidbody>()->setKinematic(true);  // markers stay where placed
                 }
                 tool = course->addComponent<CreateLevel_>();
             }}});
    expectError("LevelComplete PopUp");  // a bare ring controller without its panels
    open(0);
    tool->RemoveRigidbody();
    frames(1);
    EXPECT_TRUE(tool->gameObject().getComponentsInChildren<eng::Rigidbody>(true).empty());
    tool->levelmanager_ = rings;
    tool->SetCheckPoints();
    ASSERT_EQ(rings->ringPosition.size(), 3u);
    EXPECT_EQ(rings->ringPosition[2], (eng::Vec3{2, 1, 50}));
    EXPECT_FALSE(tool->gameObject().child(0)->activeSelf());
    tool->CreateOldPoints();
    // The three hidden markers stay and three new objects follow them, so child 5 is the last new
    // one, at the third ring position.
    ASSERT_EQ(tool->gameObject().childCount(), 6);
    EXPECT_EQ(tool->gameObject().child(5)->transform().position(), (eng::Vec3{2, 1, 50}));
    // Without its controller the tool says so and changes nothing.
    tool->levelmanager_ = nullptr;
    expectError("needs the ring controller");
    tool->SetCheckPoints();
    EXPECT_EQ(tool->gameObject().childCount(), 6);
}
