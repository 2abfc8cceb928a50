/*
 * Applies the full step per call, without scaling by time.
 */
#include "world/RotatingItem.h"

void RotatingItem::FixedUpdate() { transform().Rotate(rotationSpeed); }
