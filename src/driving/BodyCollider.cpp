/*
 * Passes contacts with objects tagged Vehicle on to the player's VehicleCrash and changes no speed
 * itself.
 */
#include "driving/BodyCollider.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"

void BodyCollider::Start() { car = PlayerController::Car(); }

void BodyCollider::OnCollisionEnter(const host::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Vehicle") || !player) return;
    player->VehicleCrash(collision, false);
}
