/*
 * Has the UI release presses held on a graphic that goes inactive.
 */
#include "host/UiGraphic.h"

#include "host/UiWidgetsCommon.h"

namespace host {

void Graphic::OnDisable() { detail::ReleaseInactivePresses(); }

}  // namespace host
