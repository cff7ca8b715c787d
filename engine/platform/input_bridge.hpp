#pragma once
// Feeds a platform's events into the engine's Input: keys, the mouse (pointer 0 and its
// buttons), touches (pointer n is finger n - 1) and the accelerometer. Where the device has no
// accelerometer, Input's keyboard emulation of tilting is turned on instead. Gamepads are not
// part of Input; their callbacks are left for whoever wants them.
namespace eng {

class Platform;

// Sets the platform's onKey, onPointer, onMouseButton and onAccelerometer callbacks (replacing
// any set before).
void connectInput(Platform& platform);

}  // namespace eng
