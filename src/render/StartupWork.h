#pragma once
// The renderer's start-up work on worker threads (the meshes, the glyphs, the icons) runs
// beside the window's own start on the main thread, which waits for nothing of it until the
// renderer is made: the workers give way, so the window opens at full speed and they use
// the cores it leaves free.
#include <cstddef>

namespace render {

// Sets the calling thread's nice value a little above the main thread's (this thread only).
void GiveWayToMainThread();
// How many cores this process may run on (at least 1).
size_t UsableCores();

}  // namespace render
