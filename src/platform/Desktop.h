#pragma once
// The desktop platform: an SDL2 window with an OpenGL 3.3 context, the frame loop that
// steps the runtime and draws its scene and UI, keyboard, mouse, touch and game
// controller input, and two checks that need no person at the screen: a screenshot of
// frame N and frame-time statistics.
#include <functional>
#include <string>

namespace host {
class Runtime;
}

namespace platform {

struct DesktopOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // Non-empty: render `frames` frames (fixed frame time, no window shown), write the
    // last one to this PNG file and return.
    std::string screenshotPath;
    // Frames to run before returning; < 0: until the window is closed or the game quits.
    long long frames = -1;
    // > 0: run this many frames as fast as possible (fixed frame time, no vsync) and print
    // one JSON line of frame-time statistics to stdout.
    long long benchFrames = 0;
    // Called before every frame (an input script, the autopilot); false ends the loop.
    std::function<bool()> beforeFrame;
    // Every frame steps the game by exactly 1 / the target frame rate (a run that records
    // itself replays the same), the frame rate held by waiting.
    bool fixedFrameTime = false;
    // Set while a replay is watched: keys, pointers, pads and the window's focus do not
    // reach the game; each key press comes here by name instead.
    std::function<void(const std::string& key)> watchKey;
    // While watching: game frames per drawn frame (0 pauses: the same frame is drawn again).
    std::function<int()> stepsPerFrame;
};

// Opens the window, runs the runtime's frames and draws them until the window is closed,
// the game quits, or the frame count or check is done. Returns the process exit code
// (0 done; 1 no window or GL context could be made, or the screenshot was not written).
int RunDesktop(host::Runtime& rt, const DesktopOptions& options);

}  // namespace platform
