#pragma once
// The window run lives in the desktop module, parapap-desktop.so, which brings the display,
// sound and notification libraries with it. The game opens the module only when it opens a
// window, so a headless run (and the save tool) loads none of those libraries and starts
// without relocating them.
#include "app/DesktopRun.h"

namespace app {

// The module's one entry point, looked up by this name; it runs RunDesktopGame.
using DesktopEntry = int (*)(const Options& common, const RunOptions& run, const DesktopRunOptions& desktop);
inline constexpr const char* kDesktopEntryName = "parapap_run_desktop_game";
inline constexpr const char* kDesktopModuleName = "parapap-desktop.so";

// Opens the module beside the program (the build tree) or in the installed folder
// (../lib/parapap from the program's folder) and runs the window there. Exit codes as
// RunDesktopGame; 1 with a line on stderr when the module cannot be opened.
int RunDesktopGameFromModule(const Options& common, const RunOptions& run, const DesktopRunOptions& desktop);

}  // namespace app
