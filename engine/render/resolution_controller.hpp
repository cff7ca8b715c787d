#pragma once
// Dynamic resolution: on a software rasteriser the frame's cost follows the pixels shaded, so the
// 3D view's scale is steered to hold the frame time under a budget, as games on weak machines
// do. The UI is drawn at full size regardless. Pure logic: it is fed frame times and says the
// scale; the renderer draws the scene into a target made at that scale.
namespace eng {

class ResolutionController {
public:
    // Scales between `minScale` and `maxScale`, starting at `start`; `budgetSeconds` is the frame
    // time to hold (the controller aims a little under it, so the 99th percentile fits too).
    ResolutionController(float minScale, float maxScale, float start, float budgetSeconds);

    // One frame's wall time (update, drawing and the buffer swap). Returns the scale to draw the
    // next frame at. Hitches (loading, a window drag) are clipped so one does not crush the view.
    float update(float frameSeconds);
    float scale() const { return scale_; }
    float minScale() const { return min_; }
    float maxScale() const { return max_; }

    // Steps are whole multiples of this share, so the view's size does not creep by a pixel at a
    // time (each change moves every edge on screen).
    static constexpr float kStep = 0.025f;
    // Frames between decisions: long enough for one to show in the average.
    static constexpr int kDecideEvery = 10;

private:
    float min_, max_, scale_, budget_;
    float average_ = 0;  // smoothed frame time, 0 until the first frame
    int sinceDecision_ = 0;
};

}  // namespace eng
