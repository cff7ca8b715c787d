// Consent and splash, the loading canvas, the sound manager.
#include <gtest/gtest.h>

#include "engine/ads/unit_network.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/ui/image.hpp"
#include "game/ads/adshandler.hpp"
#include "game/ads/conscent_popup.hpp"
#include "game/flow/loading_screen.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/splash.hpp"
#include "game_fixture.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// The splash scene as laid out: the pop-up, the splash panel, the ad object (inactive until
// consent), the CB object and the splash script (off).
void splashScene(Scene& s) {
    GameObject* cam = s.createObject("Main Camera");
    auto* splash = cam->addComponent<Splash>();
    // The splash script starts off and the pop-up below holds a reference to it, so the countdown
    // to the menu cannot begin before the pop-up has dealt with consent.
    splash->setEnabled(false);
    GameObject* ads = s.createObject("AdObject");
    ads->setTag("admob");
    ads->setActive(false);
    auto* h = ads->addComponent<adshandler>();
    h->admobscript = ads->addComponent<PrimaryAds>();
    h->UAds_ = ads->addComponent<UAds>();
    GameObject* cb = s.createObject("CB");
    cb->setActive(false);
    GameObject* panel = s.createObject("SplashPanel");
    panel->setActive(false);
    GameObject* popup = s.createObject("ConsentPopup");
    auto* c = popup->addComponent<ConscentPopup>();
    c->ads = ads;
    c->CB = cb;
    c->camera_ = splash;
    c->splashPanel = panel;
}

// The three arrays run in step and must keep the same order: i = 1 makes the child "Menu" with
// music_loop_a and stores its source in mm. Each source plays on awake and loops, so a slot left
// active would be heard; the manager has to keep the others switched off.
void menuScene(Scene& s) {
    GameObject* sm = s.createObject("SoundManager");
    auto* m = sm->addComponent<soundManager>();
    const char* names[] = {"Gameplay", "Menu", "EngineStart", "LevelComplete"};
    const char* clips[] = {"music_loop_b", "music_loop_a", "engine_start", "fanfare"};
    Ref<AudioSource>* slots[] = {&m->gp, &m->mm, &m->es, &m->lc};
    for (int i = 0; i < 4; ++i) {
        GameObject* o = s.createObject(names[i], sm);
        auto* src = o->addComponent<AudioSource>();
        src->clip = clips[i];
        src->playOnAwake = true;
        src->loop = true;
        *slots[i] = src;
    }
}

// The build list puts Splash at index 0, Main Menu at 1 and Level 1 at 2. Nothing is opened yet,
// so each test either calls launch() or opens a scene itself.
struct Flow : ::testing::Test, GameFixture {
    Flow() {
        scenes({{"Splash", splashScene}, {"Main Menu", menuScene}, {"Level 1", [](Scene& s) { s.createObject("Ground"); }}});
    }
    // Imitates a new start of the program: objects go first, then class-level values, then the
    // scene at index 0 opens. Stored preferences are left alone, so a consent written before the
    // call counts as given on an earlier run. No frame is stepped, which lets a test look at the
    // state right after the load.
    void launch() {
        engine.destroyAllObjects();
        registry().resetStatics();
        engine.openSceneNow(*engine.findBuildEntry(0));
    }
};

TEST_F(Flow, FreshLaunchWaitsAtTheConsentPopUp) {
    launch();
    seconds(3);
    EXPECT_EQ(engine.activeScene().name(), "Splash");
    // The ad object is in the scene but inactive, and the tag lookup passes over it, so null means
    // consent has not switched it on.
    EXPECT_EQ(findWithTag("admob"), nullptr);
    EXPECT_TRUE(engine.findAnyByName("ConsentPopup")->activeSelf());
    EXPECT_TRUE(ads::AdNetworks::instance().unitNetwork().loads().empty());  // nothing asked before consent
}

TEST_F(Flow, AcceptingStartsAdsAndOpensTheMenuAQuarterSecondLater) {
    launch();
    frames(2);
    engine.findAnyByName("ConsentPopup")->getComponent<ConscentPopup>()->ConscentAccept();
    EXPECT_EQ(Prefs::getInt("ConsentPopUp", 0), 1);
    EXPECT_NE(findWithTag("admob"), nullptr);
    EXPECT_TRUE(engine.findAnyByName("CB")->activeSelf());
    EXPECT_TRUE(engine.findAnyByName("SplashPanel")->activeSelf());
    EXPECT_FALSE(engine.findAnyByName("ConsentPopup")->activeSelf());
    // Start of the measurement in game time. The loop steps single frames to catch the scene
    // change exactly, and its limit of 2 s makes a splash that never ends fail the checks below.
    double acceptedAt = engine.time().time;
    while (engine.activeScene().name() == "Splash" && engine.time().time < acceptedAt + 2) frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Main Menu");
    // The tolerance is 0.025 s. A quarter second is 15 frames of 1/60 s, so 14 or 16 frames still
    // pass and 13 or 17 do not.
    EXPECT_NEAR(engine.time().time - acceptedAt, 0.25, 1.5 / 60);  // a quarter second, to the frame
    EXPECT_NE(findWithTag("admob"), nullptr);  // it survived the scene change
}

TEST_F(Flow, ASecondLaunchPassesStraightThrough) {
    Prefs::setInt("ConsentPopUp", 1);
    launch();
    // The pop-up hid itself as it became active, in the load itself.
    EXPECT_FALSE(engine.findAnyByName("ConsentPopup")->activeSelf());
    EXPECT_NE(findWithTag("admob"), nullptr);
    // 0.35 s is 21 frames, a few more than the 15 that the splash needs.
    seconds(0.35);
    EXPECT_EQ(engine.activeScene().name(), "Main Menu");
}

TEST_F(Flow, SplashStandsStillWhileTimeIsStopped) {
    Prefs::setInt("ConsentPopUp", 1);
    launch();
    // Frames are still stepped with their full length, but scaled time stands still; 120 of them
    // must not use up the splash's quarter second.
    engine.time().timeScale = 0;
    seconds(2);
    EXPECT_EQ(engine.activeScene().name(), "Splash");
    engine.time().timeScale = 1;
    seconds(0.35);
    EXPECT_EQ(engine.activeScene().name(), "Main Menu");
}

// Reads the bar after every frame's updates, while the canvas still exists.
class FillWatcher : public Component {
public:
    Ref<ui::Image> bar;
    std::vector<float> seen;
    void lateUpdate() override {
        // The watcher outlives the canvas, so the reference is tested each frame; it turns empty
        // once the image is destroyed and recording simply stops.
        if (bar) seen.push_back(bar->fillAmount());
    }
};

struct Loading : Flow {
    bool madeTemplate = false;
    GameObject* makeCanvas() {
        // The template is registered on the first call only, and later calls just make another
        // copy. Ownership of the bar passes to the template and then to the engine; moving the
        // unique_ptr does not move the object, so img stays valid in progressBar.
        if (!madeTemplate) {
            madeTemplate = true;
            auto t = std::make_unique<GameObject>("loading screen canvas 2");
            auto bar = std::make_unique<GameObject>("Bar");
            auto* img = bar->addComponent<ui::Image>();
            img->setFillAmount(0);  // the template's bar starts empty
            auto* ls = t->addComponent<LoadingScreen>();
            ls->progressBar = img;
            t->adoptChild(std::move(bar));
            engine.addTemplate("loading screen canvas 2", std::move(t));
        }
        return engine.instantiate(*engine.loadTemplate("loading screen canvas 2"));
    }
};

TEST_F(Loading, TheBarFillsAndTheCanvasGoesWithTheOldScene) {
    engine.openSceneNow(*engine.findBuildEntry("Main Menu"));
    frames(1);
    GameObject* canvas = makeCanvas();
    Ref<GameObject> ref(canvas);
    GameObject* watcherObj = engine.createObject("Watcher");
    // Without this the watcher would go with the menu scene, and its recorded values with it.
    engine.dontDestroyOnLoad(watcherObj);
    auto* watcher = watcherObj->addComponent<FillWatcher>();
    // Watches the bar of the copy, not the template's, so the test also needs progressBar to refer
    // to the copy's own child.
    watcher->bar = canvas->child(0)->getComponent<ui::Image>();
    canvas->sendMessage("LoadLevel", Value("Level 1"));
    // The Ref turns false when the canvas is destroyed, which ends the loop early; the raw pointer
    // must not be used after that. Twenty frames is the limit if the load never finishes.
    for (int i = 0; i < 20 && ref; ++i) frames(1);
    const std::vector<float>& fills = watcher->seen;
    EXPECT_FALSE(ref);  // gone with the menu
    EXPECT_EQ(engine.activeScene().name(), "Level 1");
    ASSERT_GE(fills.size(), 3u);
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]);
    EXPECT_FLOAT_EQ(fills.back(), 1.0f);  // full at 90 % of the engine's progress
}

TEST_F(Loading, AnUnknownSceneRemovesTheCanvasAndKeepsThePlayerWhereHeIs) {
    engine.openSceneNow(*engine.findBuildEntry("Main Menu"));
    frames(1);
    expectError("Level 99");  // the unknown scene is reported
    Ref<GameObject> canvas(makeCanvas());
    canvas->sendMessage("LoadLevel", Value("Level 99"));
    frames(2);
    EXPECT_EQ(engine.activeScene().name(), "Main Menu");
    EXPECT_FALSE(canvas);  // nothing left covering the screen
}

TEST_F(Flow, TheSoundManagerStaysUniqueAcrossMenuVisits) {
    engine.openSceneNow(*engine.findBuildEntry("Main Menu"));
    frames(1);
    soundManager* first = soundManager::_instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().scene(), &engine.persistentScene());
    soundManager::play(&soundManager::mm);
    // Passing through Level 1 unloads the menu, so reopening it builds a second manager beside the
    // persistent one.
    engine.loadScene("Level 1");
    frames(2);
    engine.loadScene("Main Menu");
    frames(2);
    EXPECT_EQ(soundManager::_instance.get(), first);
    EXPECT_EQ(engine.findObjectsOfType<soundManager>().size(), 2u);  // the menu's own copy stays unused
    soundManager::play(&soundManager::mm);
    frames(1);
    // Counts across the sources of both managers, so a copy that started its own music would raise
    // the total above one.
    int playing = 0;
    for (AudioSource* src : engine.findObjectsOfType<AudioSource>())
        if (src->isPlaying()) ++playing;
    EXPECT_EQ(playing, 1);  // the copy in the reopened menu is silent
    // Only the menu music plays after resetAll + show, whatever played before.
    first->es->gameObject().setActive(true);
    soundManager::play(&soundManager::mm);
    EXPECT_TRUE(first->mm->isPlaying());
    EXPECT_FALSE(first->es->isPlaying());
    EXPECT_FALSE(first->gp->gameObject().activeSelf());
    EXPECT_FALSE(first->lc->gameObject().activeSelf());
}

TEST_F(Flow, ReopeningTheSplashKeepsOneAdObject) {
    Prefs::setInt("ConsentPopUp", 1);
    launch();
    Ref<GameObject> first(findWithTag("admob"));
    ASSERT_TRUE(first);
    // Long enough for the splash to hand over to the menu, so the ad object has already survived
    // one scene change when the splash is opened again.
    seconds(0.5);
    engine.loadScene("Splash");
    // Two frames are well short of the quarter second, so the checks run while the reopened
    // splash, with its own ad object built anew, is still the active scene.
    frames(2);
    EXPECT_EQ(engine.findGameObjectsWithTag("admob").size(), 1u);
    EXPECT_EQ(findWithTag("admob"), first.get());
    EXPECT_EQ(engine.findObjectsOfType<adshandler>(true).size(), 1u);
}

// Level 1 holds only a ground object and the fixture has reset the class-level values, so no
// manager exists when play is called.
TEST_F(Flow, SoundUsersSkipWithoutAManager) {
    engine.openSceneNow(*engine.findBuildEntry("Level 1"));
    frames(1);
    EXPECT_FALSE(soundManager::_instance);
    soundManager::play(&soundManager::gp);  // a level opened directly: no crash, nothing plays
}

}  // namespace
