#pragma once
// What the widgets' own sources share (not for use outside host/).
#include "host/Runtime.h"
#include "host/Ui.h"

#include <glm/glm.hpp>

namespace host::detail {

// The screen the widgets are laid out on now (a default one outside a runtime).
inline glm::vec2 CurrentScreen() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->input.screenSize : glm::vec2(1280.0f, 720.0f);
}

// A widget went away: presses held on it get their release at once.
inline void ReleaseInactivePresses() {
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->ui().ReleaseInactive();
}

}  // namespace host::detail
