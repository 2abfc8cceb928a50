#pragma once
// The run scene (build number 2, "Run"): the player's bus with its chassis, lamps,
// colliders and engine, the endless road with its fuel barrels, kids and traffic, the
// camera rig with three views, and the in-run screen (RunScreens.h: the control sets, the
// head-up display and its panels). The bus itself is built in PlayerBusBuilder, its
// driving tuning read by VehicleTuning.
//
// Driving it without a window: RunControls (driving/RunControls.h) presses the on-screen
// controls by name through the UI routing, exactly as a finger would.
// What a trace reads: PlayerController::Car() (x/z of its object, speed, currentGear,
// isChangeGear, verticalInput, horizontalInput), PlayerController::_Instance (health,
// maxHealth), CameraFollow::Instance->ActiveIndex(), RunState::GameState (and
// TimeLeft() of UIManager::Instance, the rush clock), GameManager::MODE.
#include "host/Object.h"
#include "host/Runtime.h"
#include "scenes/SceneIds.h"

namespace scenes {

// Process-wide services (the player record, the balancing tables) for whichever scene
// loads first.
void EnsureServices(host::Runtime& rt);

void BuildRunScene(host::Runtime& rt);
// Registers "Run" with build number 2.
void RegisterRunScene(host::Runtime& rt);

}  // namespace scenes
