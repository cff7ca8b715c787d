// The connectivity probe against a loopback server, the rate-us panel and the rate prompt, and
// the shared level state.
#include <gtest/gtest.h>

#include "engine/store/settings_store.hpp"
#include "game/ads/check_internet_connection.hpp"
#include "game/ads/rate_us.hpp"
#include "game/ads/rate_us_manager.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/shared_level_state.hpp"
#include "game/objects/car_scores.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/spawn_thresh.hpp"
#include "game_fixture.hpp"
#include "net/test_http_server.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {
// Runs the connectivity component against a loopback HTTP server, then drives the two rating
// components and the level statics on objects built by hand. In the probe tests the settings are
// written first, then the component is added and a frame is run, because the request goes out on
// that first frame; finishProbe then brings the answer in so that the flag can be read. The rating
// tests call the button handlers directly and read the effect back from the preferences, the
// opened addresses and which panels are active. The last test works on statics, which outlive the
// objects that use them.
struct Probe : ::testing::Test, GameFixture {};

// startConnected is the flag's value before the probe, and it is what separates "cleared" from
// "left alone". Status 299 starts true and must end false, while a 200 page without the marker
// must end with whatever it started with, so that case is listed once with each value.
struct ProbeCase {
    const char* name;
    int status;
    std::string body;
    bool startConnected;
    bool expect;
};

class ProbeAnswers : public Probe, public ::testing::WithParamInterface<ProbeCase> {};

// The address and marker must be set before the frame runs, since the probe starts in it. The flag
// is also set beforehand, so a case that expects no change really compares against a chosen value.
TEST_P(ProbeAnswers, SetTheFlagAsTheStatusAndMarkerSay) {
    const ProbeCase& c = GetParam();
    nettest::TestHttpServer server;
    server.route("/online.txt", nettest::Reply::page(c.status, "X", c.body));
    config("probe.url", server.url("/online.txt"));
    config("probe.marker", "stuntline-online");
    GameObject* cam = engine.createObject("Main Camera");
    auto* probe = cam->addComponent<CheckInernetConnection>();
    probe->isConnected = c.startConnected;
    frames(1);  // the probe starts when it first starts
    probe->finishProbe();
    EXPECT_EQ(probe->isConnected, c.expect);
}

// The marker is 16 characters long and 80 characters of the page count. After 64 others it ends
// exactly at 80 and is found; after 75 it would end at 91, so just its first 5 characters are
// read. With two-byte characters, 64 of them plus the marker are 144 bytes but still 80
// characters, and 65 push the end to 81. Statuses 298 and 299 mark both sides of the success
// limit.
const ProbeCase kProbeCases[] = {
    {"MarkerOn200", 200, "ok stuntline-online", false, true},
    {"MarkerOn298", 298, "stuntline-online", false, true},
    {"Status299Fails", 299, "stuntline-online", true, false},
    {"Status404Fails", 404, "stuntline-online", true, false},
    {"NoMarkerLeavesTheFlag", 200, "hello", true, true},
    {"NoMarkerLeavesTheFlagOff", 200, "hello", false, false},
    {"MarkerAfter80CharactersIsMissed", 200, std::string(75, 'x') + "stuntline-online", false, false},
    {"MarkerEndingAtCharacter80", 200, std::string(64, 'x') + "stuntline-online", false, true},
    // Characters, not bytes: 64 two-byte characters put the marker's end at character 80.
    {"MarkerEndingAtCharacter80OfTwoByteCharacters", 200, []{ std::string s; for (int i = 0; i < 64; ++i) s += "\xc3\xa9"; return s; }() + "stuntline-online", false, true},
    {"MarkerPastCharacter80OfTwoByteCharacters", 200, []{ std::string s; for (int i = 0; i < 65; ++i) s += "\xc3\xa9"; return s; }() + "stuntline-online", false, false},
    // Only the start is read: a long page is not a failure.
    {"LongPageWithTheMarkerFirst", 200, "stuntline-online" + std::string(100 * 1024, 'x'), false, true},
};
// The case's name becomes part of the test name, so it must be unique in the table and made of
// letters and digits alone, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Probe, ProbeAnswers, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers two ways of getting no answer: a server that accepts the request and stays silent, and a
// port where no server was set up. The half-second timeout keeps the silent case short.
TEST_F(Probe, UnreachableOrSilentServersEndNotConnectedWithinTheirBound) {
    config("probe.timeout_seconds", "0.5");
    nettest::TestHttpServer server;
    server.route("/slow", nettest::Reply::silent());
    for (std::string url : {server.url("/slow"), std::string("http://127.0.0.1:1/")}) {
        SCOPED_TRACE(url);
        config("probe.url", url);
        auto* probe = engine.createObject("Cam")->addComponent<CheckInernetConnection>();
        // Starting from true shows that the failure itself clears the flag; a flag that began
        // false would pass without the probe doing anything.
        probe->isConnected = true;
        frames(1);
        probe->finishProbe();
        EXPECT_FALSE(probe->isConnected);
    }
    EXPECT_EQ(CheckInernetConnection::GetHtmlFromUri("file:///etc/passwd"), "");
}

// The timeout is far longer than the thirty frames take, so a probe that waited inside a frame
// would have ended by the time probing() is read. finishProbe is left out on purpose here, because
// it would settle the request.
TEST_F(Probe, ASilentServerNeverHoldsAFrame) {
    config("probe.timeout_seconds", "30");
    nettest::TestHttpServer server;
    server.route("/slow", nettest::Reply::silent());
    config("probe.url", server.url("/slow"));
    auto* probe = engine.createObject("Cam")->addComponent<CheckInernetConnection>();
    frames(30);
    // Thirty frames ran while the answer, bounded at 30 s, is still out: none of them waited.
    EXPECT_TRUE(probe->probing());
    EXPECT_FALSE(probe->isConnected);
}

// Has no expectation of its own: it fails by crashing if the answer is written to a component that
// is already destroyed. The single frame before destroyImmediate matters, since without it no
// request would be under way.
TEST_F(Probe, AnAnswerForADestroyedProbeIsDropped) {
    nettest::TestHttpServer server;
    server.route("/p", nettest::Reply::page(200, "OK", "stuntline-online"));
    config("probe.url", server.url("/p"));
    config("probe.marker", "stuntline-online");
    GameObject* o = engine.createObject("Cam");
    o->addComponent<CheckInernetConnection>();
    frames(1);
    engine.destroyImmediate(o);
    frames(2);  // the worker finishes on its own; nothing reaches the gone component
}

// The result has a fixed length, so "short" comes back as 5 characters followed by 75 zeros.
// Comparing the whole result with the page text would fail; callers have to look for text inside
// it.
TEST_F(Probe, TheResultIsEightyCharactersPaddedWithZeros) {
    nettest::TestHttpServer server;
    server.route("/p", nettest::Reply::page(200, "OK", "short"));
    std::string r = CheckInernetConnection::GetHtmlFromUri(server.url("/p"));
    ASSERT_EQ(r.size(), 80u);
    EXPECT_EQ(r.substr(0, 5), "short");
    EXPECT_EQ(r[5], '\0');
}

// Builds the smallest scene RateUs needs. The info panel is created before the component, which
// has to find it by itself, while rateUsPanel is assigned by hand afterwards. levelInfo is the
// "TaskPanel" child, not its parent, and it is the child that gets shown. Both panels start hidden
// so that a later show can be noticed.
struct Rating : ::testing::Test, GameFixture {
    RateUs* rate = nullptr;
    GameObject* panel = nullptr;
    GameObject* levelInfo = nullptr;
    void levelScene() {
        GameObject* info = engine.createObject("LevelInfoPanel");
        levelInfo = engine.activeScene().createObject("TaskPanel", info);
        levelInfo->setActive(false);
        panel = engine.createObject("RateUsPanel");
        panel->setActive(false);
        rate = engine.createObject("RateUs")->addComponent<RateUs>();
        rate->rateUsPanel = panel;
    }
};

// The first two checks run without a frame, so the instance and the info panel must already be set
// when addComponent returns. The panel is opened by hand because rateUsNow has to be seen closing
// it.
TEST_F(Rating, RatingOpensTheStoreAndShowsTheLevelInfo) {
    levelScene();
    EXPECT_EQ(RateUs::_instance.get(), rate);
    EXPECT_EQ(rate->LevelInfoPanel.get(), levelInfo->parent());
    panel->setActive(true);
    rate->rateUsNow();
    EXPECT_EQ(Prefs::getInt("rate", 0), 1);
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], BuildSettings::global().getString("urls.store_page"));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(levelInfo->activeSelf());
}

// Declining ends like rating, with the level info shown, but stores nothing and opens no page. The
// info is hidden again and time stopped before Info(), so both of its effects can be seen. The
// prompt's delay lies between the two checks, at 1.9 and 2.1 seconds.
TEST_F(Rating, DecliningAndTheDelayedRoutines) {
    levelScene();
    panel->setActive(true);
    rate->noThanks();
    EXPECT_EQ(Prefs::getInt("rate", 0), 0);
    EXPECT_TRUE(openedUrls.empty());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(levelInfo->activeSelf());
    levelInfo->setActive(false);
    Time::setTimeScale(0);
    rate->Info();  // shows at once and lets time run
    EXPECT_TRUE(levelInfo->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    rate->DelayRateUS();
    seconds(1.9);
    EXPECT_FALSE(panel->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(panel->activeSelf());
}

// Neither panel exists here, as levelScene() is not called and rateUsPanel stays unset. Both
// handlers must get through that and leave a log line naming the panel.
TEST_F(Rating, ALevelWithoutTheInfoPanelDoesNotCrash) {
    log::Capture cap;
    auto* r = engine.createObject("RateUs")->addComponent<RateUs>();
    r->rateUsNow();
    r->Info();
    EXPECT_TRUE(cap.contains("LevelInfoPanel"));
}

// The number is stored first and then deleted for the case without a key, so that case shows the
// default counts as ten. Visibility is decided while the component is being added, as no frame
// runs before the check.
TEST_F(Rating, ThePromptShowsOnlyWhileTheCounterIsTen) {
    struct Case { int stored; bool hasKey; bool shown; };
    for (Case c : {Case{10, false, true}, Case{10, true, true}, Case{1, true, false}, Case{9, true, false}}) {
        Prefs::setInt("RatePopUp", c.stored);
        if (!c.hasKey) engine.prefs().deleteKey("RatePopUp");
        GameObject* o = engine.createObject("RatePrompt");
        o->addComponent<RateUsManager>();
        EXPECT_EQ(o->activeSelf(), c.shown) << c.stored;
    }
    // Accepting puts the counter at 1, one of the values for which the cases above expect a hidden
    // prompt.
    GameObject* o = engine.createObject("Prompt");
    Prefs::setInt("RatePopUp", 10);
    auto* m = o->addComponent<RateUsManager>();
    m->OnClickedYes();
    EXPECT_EQ(Prefs::getInt("RatePopUp", 10), 1);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(openedUrls.back(), BuildSettings::global().getString("urls.rate_prompt_accept"));
}

// The play counter starts from 2 when nothing is stored, so the first call writes 3. "Never" is
// the value -1 in the same key, which is why counting must skip it: adding one would turn it into
// 0 and bring the prompt back into play.
TEST_F(Rating, NeverAndThePlayCounter) {
    auto* m = engine.createObject("Prompt")->addComponent<RateUsManager>();
    log::Capture cap;
    m->CheckIfPromptRateDialogue();
    EXPECT_EQ(Prefs::getInt("NUMOFLEVELPLAYED", 2), 3);
    EXPECT_TRUE(cap.contains("Count3"));
    Prefs::setInt("NUMOFLEVELPLAYED", 30);
    m->CheckIfPromptRateDialogue();  // 31 is above the limit: not written
    EXPECT_EQ(Prefs::getInt("NUMOFLEVELPLAYED", 2), 30);
    m->OnClickedNever();
    EXPECT_EQ(Prefs::getInt("NUMOFLEVELPLAYED", 2), -1);
    EXPECT_FALSE(engine.prefs().hasPending());  // written to disk at once
    EXPECT_FALSE(m->gameObject().activeSelf());
    m->CheckIfPromptRateDialogue();  // counting on must not undo "Never"
    EXPECT_EQ(Prefs::getInt("NUMOFLEVELPLAYED", 2), -1);
    // Never again, whatever the pacing counter says.
    Prefs::setInt("RatePopUp", 10);
    // A counter of ten would show this prompt, as the earlier cases prove, so staying hidden can
    // come only from the stored -1.
    GameObject* again = engine.createObject("Prompt");
    again->addComponent<RateUsManager>();
    EXPECT_FALSE(again->activeSelf());
}

// The fixture is a local object because this is a plain TEST. Each static gets a value other than
// its reset value first, otherwise a reset that did nothing would pass.
TEST(SharedLevelState, ResetAndTheDriftSubLevel) {
    GameFixture g;
    CarScores::_isCarCollided = true;
    SpawnThresh::count = 12;
    diamondScoring::playerRotation = Quat::euler(0, 90, 0);
    diamondScoring::DiamongName = "Diamond 4";
    resetSharedLevelState();
    EXPECT_FALSE(CarScores::_isCarCollided);
    EXPECT_EQ(SpawnThresh::count, 0);
    EXPECT_EQ(diamondScoring::playerRotation, Quat::identity());
    EXPECT_EQ(diamondScoring::DiamongName, "Diamond 4");  // not reset: the next diamonds write "0"

    // The component is filled before it is added, so its records are in place when it reads
    // "missionSelect". Selection 3 then gives the record with target 900.
    Prefs::setInt("missionSelect", 3);
    GameObject* o = g.engine.createObject("LevelManager");
    auto lm = std::make_unique<LevelsManagement>();
    lm->levelData.resize(10);
    lm->levelData[3].levelTarget = 900;
    auto* l = static_cast<LevelsManagement*>(o->addComponent(std::move(lm)));
    EXPECT_EQ(LevelsManagement::missionSelected, 3);
    ASSERT_NE(l->currentLevel(), nullptr);
    EXPECT_EQ(l->currentLevel()->levelTarget, 900);
    // missionSelected is static, so both components now use 12. That is past the ten records of
    // the first and the empty list of the second, and whichever one findObjectOfType returns has
    // no current level.
    Prefs::setInt("missionSelect", 12);
    g.engine.createObject("Other")->addComponent<LevelsManagement>();
    g.expectError("no level record");
    EXPECT_EQ(g.engine.findObjectOfType<LevelsManagement>()->currentLevel(), nullptr);
}

}  // namespace
