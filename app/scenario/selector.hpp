#pragma once
// Which object a scenario command is about. Search covers the active scene, then the persistent
// objects, in hierarchy order:
//   tag:TAG      the game's find-by-tag (active objects only)
//   name:NAME    the first object with that name, active or not
//   path:A/B/C   the object at that path from a root object ("#K" parts pick child number K)
//   TYPE         the first object, active or not, with a component of that registered type
//   TYPE:NAME    the first object named NAME with a component of type TYPE
//   SEL/#K       child number K (from 0) of the selected object; SEL/NAME: its child named NAME
#include <string>

#include "engine/core/engine.hpp"

namespace scenario {

// nullptr with `error` saying what was not found.
eng::GameObject* select(const eng::Engine& engine, const std::string& selector, std::string& error);

}  // namespace scenario
