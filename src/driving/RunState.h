#pragma once
// The run state: the one pause switch every moving part of a run obeys. The vehicles, the
// bus, the camera, the score and the spawners read it; the in-run screen (UIManager, whose
// static it is), the bus at the start of a run and the tutorial write it. The game time
// itself never stops, so timers and routines run on through a pause.
enum class eGameState : int { STATE_PLAYING = 0, STATE_PAUSE = 1, STATE_OVER = 2 };

// "STATE_PLAYING", "STATE_PAUSE", "STATE_OVER".
const char* ToString(eGameState state);

// Holds the state for the readers that need nothing else of the in-run screen; UIManager
// derives from it, so `UIManager::GameState` is this same switch.
struct RunState {
    static eGameState GameState;  // STATE_PLAYING when the game starts; carries over between runs
    static void ResetStatics() { GameState = eGameState::STATE_PLAYING; }
};
