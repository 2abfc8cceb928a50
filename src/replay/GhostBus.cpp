/*
 * Shows the ghost at the recorded pose of the current frame and hides its body outside the track.
 */
#include "replay/GhostBus.h"

#include "host/Runtime.h"

void GhostBus::LateUpdate() {
    // With startFrame 100, frame count 101 gives pose 0.
    const long long frame = host::Runtime::Current().frameCount() - startFrame - 1;
    const bool on = frame >= 0 && static_cast<size_t>(frame) < track.frames.size();
    if (body && body->activeSelf() != on) body->SetActive(on);
    if (!on) return;
    const replay::GhostPose& p = track.frames[static_cast<size_t>(frame)];
    transform().SetPosition(p.position);
    transform().SetRotation(p.rotation);
}
