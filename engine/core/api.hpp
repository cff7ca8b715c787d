/*
 * Each Time and SceneManager call, and each free function below, looks up the current engine
 * afresh, and nothing here keeps state. Engine::current() logs an error and aborts when there is
 * no engine, so code that may run without a game tests Engine::currentPtr() first, as
 * FocusPause::setFocused does. When engines are nested, the newest one answers until its
 * destructor puts the previous one back.
 */
#pragma once
// What scripts call: static facades over the current Engine.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

struct Time {
    static float deltaTime() { return Engine::current().time().deltaTime; }
    static float unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
    static float fixedDeltaTime() { return Engine::current().time().fixedDeltaTime; }
    static float timeScale() { return Engine::current().time().timeScale; }
    // A negative scale is stored as 0, so setTimeScale(-2) stops game time. FocusPause relies on 0
    // as the stopped value: it restores the old scale only if it still reads 0.
    static void setTimeScale(float s) { Engine::current().time().timeScale = s < 0 ? 0 : s; }
    static double time() { return Engine::current().time().time; }
    static double unscaledTime() { return Engine::current().time().unscaledTime; }
    static std::int64_t frameCount() { return Engine::current().time().frameCount; }
};

struct SceneManager {
    static Scene& activeScene() { return Engine::current().activeScene(); }
    // The argument's type picks the overload: loadScene("1") goes by name, loadScene(1) by build
    // index.
    static bool loadScene(const std::string& name) { return Engine::current().loadScene(name); }
    static bool loadScene(int buildIndex) { return Engine::current().loadScene(buildIndex); }
    static std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name) {
        return Engine::current().loadSceneAsync(name);
    }
};

// The current engine's settings store (defined in engine/store/engine_prefs.cpp).
struct Prefs {
    static int getInt(const std::string& k, int def = 0);
    static void setInt(const std::string& k, int v);
    static float getFloat(const std::string& k, float def = 0);
    static void setFloat(const std::string& k, float v);
    static std::string getString(const std::string& k, const std::string& def = "");
    static void setString(const std::string& k, const std::string& v);
    static bool save();
};

inline GameObject* findWithTag(const std::string& tag) { return Engine::current().findWithTag(tag); }
inline std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag) {
    return Engine::current().findGameObjectsWithTag(tag);
}
inline GameObject* findObject(const std::string& nameOrPath) { return Engine::current().find(nameOrPath); }
// T can't be deduced from the argument, so callers write it out, as in
// findObjectOfType<AudioSource>().
template <class T>
T* findObjectOfType(bool includeInactive = false) {
    return Engine::current().findObjectOfType<T>(includeInactive);
}
inline GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr) {
    return Engine::current().instantiate(original, parent);
}
// Position and rotation have no defaults, so a call gives both or neither.
inline GameObject* instantiate(const GameObject& original, const Vec3& pos, const Quat& rot,
                               GameObject* parent = nullptr) {
    return Engine::current().instantiate(original, pos, rot, parent);
}
// A bare nullptr fits both destroy overloads and does not compile; the pointer needs a type.
inline void destroy(GameObject* o, float delay = 0) { Engine::current().destroy(o, delay); }
inline void destroy(Component* c, float delay = 0) { Engine::current().destroy(c, delay); }
inline void dontDestroyOnLoad(GameObject* o) { Engine::current().dontDestroyOnLoad(o); }
inline GameObject* loadTemplate(const std::string& name) { return Engine::current().loadTemplate(name); }

}  // namespace eng
