#pragma once
// The UI, audio, input and animation module in one include, and its type registration.
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"
#include "engine/ui/action_binding.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/dial.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/navigation.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

// Registers every component and record type of this module (UI widgets, AudioSource,
// AudioListener, Animator and their records) with their fields and actions, so scene files and
// scripts reach them by name. Safe to call more than once.
void registerUiTypes();

}  // namespace eng
