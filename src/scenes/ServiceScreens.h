#pragma once
// The game-services screens of the menu: three buttons (leaderboards, achievements, cloud
// copy) at the side of the garage, the sign-in popup, the leaderboard and achievement
// screens, and the cloud screen with its confirmation panel. The account component
// (GooglePlayGameServices) signs in as the scene starts.
//
// Buttons a script can tap by object name:
//   services-leaderboard services-achievements services-cloud
//   sign-in-ok sign-in-create sign-in-close (fields: sign-in-email sign-in-password)
//   leaderboard-fuel leaderboard-rush leaderboard-two-way leaderboard-close
//   achievements-close
//   cloud-check cloud-close cloud-upload cloud-restore cloud-confirm-close
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"

namespace scenes {

// Builds them under `canvas` (a full-screen canvas of the menu). While a screen is open the
// back key closes it; then it presses `backAfter` again (null: it stays on the screen's close).
void BuildServiceScreens(host::Runtime& rt, host::GameObject* canvas, host::Button* backAfter = nullptr);

}  // namespace scenes
