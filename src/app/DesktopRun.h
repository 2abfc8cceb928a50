#pragma once
// One run of the game in a window: the run scene in the stored or chosen mode, drawn in
// 3D with sound, played with keyboard, mouse, touch or game controller. The same entry
// makes the checks that need a display but no person: a screenshot of frame N and
// frame-time statistics.
#include "app/HeadlessRun.h"
#include "app/Options.h"

#include <string>

namespace app {

struct DesktopRunOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string screenshotPath;  // non-empty: draw `frames` frames, write the last as PNG
    long long benchFrames = 0;   // > 0: print frame-time statistics of this many frames
};

// Exit code 0; 1 when no window could be opened or the screenshot not written; 2 for a
// bad input script.
int RunDesktopGame(const Options& common, const RunOptions& run, const DesktopRunOptions& desktop);

}  // namespace app
