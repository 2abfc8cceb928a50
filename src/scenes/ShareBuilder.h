#pragma once
// The run scene's services beside the game: the share button on the game-over card with
// its reward marker and the toast that says where the picture went, and the reminders.
#include "host/Object.h"
#include "host/Runtime.h"

class ShareImage;

namespace scenes {

// `card`: the game-over card the button sits on. Returns the button's object (the "share"
// control).
host::GameObject* BuildShare(host::Runtime& rt, host::GameObject* hud, host::GameObject* card, ShareImage** out = nullptr);

}  // namespace scenes
