#pragma once
// Every component type of the engine layer, registered once at start-up before a program's own:
// core, physics, vehicle, traffic, UI (with audio and animation) and rendering.
namespace eng {

void registerEngineTypes();

}  // namespace eng
