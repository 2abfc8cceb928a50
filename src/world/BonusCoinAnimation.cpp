/*
 * Deactivates the object without returning it to a pool.
 */
#include "world/BonusCoinAnimation.h"

void BonusCoinAnimation::Deactivate() { gameObject()->SetActive(false); }
