/*
 * Reports contacts with objects tagged Vehicle to the player first and halves the car's speed
 * afterwards, so VehicleCrash runs before the halving.
 */
#include "driving/BumperCollider.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"

void BumperCollider::Start() { car = PlayerController::Car(); }

void BumperCollider::OnCollisionEnter(const host::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Vehicle") || !player) return;
    player->VehicleCrash(collision, false);
    if (car) car->speed *= 0.5f;
}
