#pragma once
// The desktop (and later phone) platform on SDL2: one window with an OpenGL ES 3.0 or desktop
// 3.3 core context, keyboard, mouse, touch, game controllers and the accelerometer.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/platform/platform.hpp"

struct SDL_Window;
struct _SDL_GameController;
struct _SDL_Sensor;
union SDL_Event;

namespace eng {

// SDL's accelerometer reading (m/s^2, the reaction to gravity) as PlatformEvents reports it: in g,
// as the force of gravity.
Vec3 gravityFromSdlAccelerometer(const float metresPerSecond2[3]);

class SdlPlatform : public Platform {
public:
    // nullptr, logged, when SDL's video does not start or no window with a GL context opens.
    static std::unique_ptr<SdlPlatform> open(const WindowOptions& options);
    ~SdlPlatform() override;

    bool hasWindow() const override { return true; }
    bool hasGraphics() const override { return true; }
    ScreenSize drawableSize() const override { return size_; }
    bool hasAccelerometer() const override { return accel_ != nullptr; }
    void setTitle(const std::string& title) override;
    bool gles() const { return gles_; }

    void pumpEvents() override;
    void present() override;

    // Handles one SDL event as pumpEvents would (exposed for tests that push synthetic events).
    void handle(const SDL_Event& e);
    SDL_Window* sdlWindow() const { return window_; }

private:
    SdlPlatform() = default;
    bool init(const WindowOptions& options);
    bool createWindow(const WindowOptions& options, bool gles);
    void refreshSize();
    void applyDisplayMode();
    void toPixels(float wx, float wy, float& px, float& py) const;  // window points -> pixels
    int fingerSlot(std::int64_t finger, bool allocate);
    void openController(int deviceIndex);
    void closeController(std::int32_t instance);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    std::uint32_t subsystems_ = 0;
    ScreenSize size_;
    int windowW_ = 0, windowH_ = 0;
    unsigned displaySerial_ = 0;  // the last display mode request applied
    bool mouseDown_ = false;
    std::map<std::int64_t, int> fingers_;  // SDL finger id -> pointer id
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int number = 0;
    };
    std::map<std::int32_t, Pad> pads_;  // by joystick instance id
    _SDL_Sensor* accel_ = nullptr;
    std::int32_t accelId_ = -1;
};

}  // namespace eng
