/*
 * Carries out small scene jobs that need no game state. The sky colour is applied and the audio
 * sources are listed once, at start, so cameras and sources created later are not covered; the
 * spawner is taken over again on every activation.
 */
#include "game/effects/ambient_scripts.hpp"

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"

namespace game {

void SkyboxRenderer::start() {
    for (eng::Camera* c : eng::Engine::current().findObjectsOfType<eng::Camera>(true)) c->clearColor = _skyboxMaterial;
}

void ChildCreator::onEnable() {
    if (!eng::findWithTag("TrafficSpawner")) return;
    eng::GameObject* spawner = eng::findObject("TrafficSpawner");
    // An object cannot be its own parent, so nothing happens when this one carries the spawner's
    // name itself.
    if (!spawner || spawner == &gameObject()) return;
    spawner->setParent(&gameObject());
    // Set after the new parent, because local values are measured from it: zero puts the spawner
    // exactly on this object.
    spawner->transform().setLocalPosition({0, 0, 0});
    spawner->transform().setLocalScale({1, 1, 1});
}

void AudioDetector::start() {
    sources_.clear();
    for (eng::AudioSource* s : eng::Engine::current().findObjectsOfType<eng::AudioSource>(true)) sources_.emplace_back(s);
}

void AudioDetector::update() {
    for (const auto& s : sources_)
        if (s && s->isPlaying()) eng::log::info(s->gameObject().name(), " is playing ", s->clip);
}

void SkyboxRenderer::registerType() {
    eng::registerType<SkyboxRenderer>("SkyboxRenderer").field("_skyboxMaterial", &SkyboxRenderer::_skyboxMaterial);
}

void ChildCreator::registerType() { eng::registerType<ChildCreator>("ChildCreator"); }

void AudioDetector::registerType() { eng::registerType<AudioDetector>("AudioDetector"); }

void TSTrafficLightGroupManager::registerType() {
    eng::registerType<TSTrafficLightGroupManager>("TSTrafficLightGroupManager")
        .field("greenLightTime", &TSTrafficLightGroupManager::greenLightTime)
        .field("yellowLightTime", &TSTrafficLightGroupManager::yellowLightTime);
}

}  // namespace game
