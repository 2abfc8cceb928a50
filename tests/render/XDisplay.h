#pragma once
// A display for the drawing tests: the one in $DISPLAY, or a private Xvfb started for
// this test process and stopped at its end. Tests skip only when neither exists.
#include <string>

namespace testing_render {

// True when a display is there to draw on (starting Xvfb on first use if needed).
bool EnsureDisplay();
// Why there is none (for the skip message).
const std::string& DisplayProblem();

}  // namespace testing_render
