/*
 * Scales the turn by the frame time, so the speed is the same at any frame rate.
 */
#include "progress/GarageTurntable.h"

#include "host/Runtime.h"

void GarageTurntable::Update() { transform().Rotate({0.0f, degreesPerSecond * host::Time::deltaTime(), 0.0f}); }
