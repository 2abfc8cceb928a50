/*
 * Defines the shared run state and its text form, in which any value besides playing and paused
 * reads as STATE_OVER.
 */
#include "driving/RunState.h"

#include "host/StaticResets.h"

eGameState RunState::GameState = eGameState::STATE_PLAYING;
const host::StaticReset kStatics("RunState", &RunState::ResetStatics);

const char* ToString(eGameState state) {
    switch (state) {
        case eGameState::STATE_PLAYING: return "STATE_PLAYING";
        case eGameState::STATE_PAUSE: return "STATE_PAUSE";
        default: return "STATE_OVER";
    }
}
