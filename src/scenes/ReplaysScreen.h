#pragma once
// The garage's REPLAYS button and the popup that lists the kept replays (ReplayListPanel).
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"

namespace scenes {

void BuildReplaysScreen(host::Runtime& rt, host::GameObject* canvas);

}  // namespace scenes
