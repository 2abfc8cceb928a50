#pragma once
// The translucent bus of the player's best run of this mode and stage: each frame it takes
// the place that run's bus had in the same frame of its run, and leaves once that run has
// ended. It only moves itself: no collider, no random draw, nothing the run reads.
#include "host/Object.h"
#include "replay/GhostTrack.h"

class GhostBus : public host::Behaviour<GhostBus> {
public:
    replay::GhostTrack track;
    long long startFrame = 0;    // the frame count just before the run's first frame
    host::Ref<host::GameObject> body;  // the visible bus, hidden when the track has ended

    void LateUpdate() override;
};
