#include "world/KidController.h"

void KidController::Happy() {
    if (anim) anim->SetTrigger(kHappyTrigger);
}
