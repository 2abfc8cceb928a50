#pragma once
// The game-services screens of the menu: four buttons (leaderboards, achievements, cloud
// copy, account) at the side of the garage, the sign-in popup, the leaderboard and achievement
// screens, and the cloud screen with its confirmation panel. The account component
// (GooglePlayGameServices) signs in as the scene starts.
//
// Buttons a script can tap by object name:
//   services-leaderboard services-achievements services-cloud services-account
//   sign-in-ok sign-in-create sign-in-close (fields: sign-in-email sign-in-password)
//   sign-in-sign-out sign-in-delete sign-in-delete-confirm sign-in-delete-cancel
//   leaderboard-fuel leaderboard-rush leaderboard-two-way leaderboard-close
//   leaderboard-watch-1 ... leaderboard-watch-10 (shown on the rows whose proven run is kept)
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
