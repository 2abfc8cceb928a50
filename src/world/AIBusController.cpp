/*
 * Gives a traffic bus its looks and top speed each time it is enabled, and lets it answer the
 * player's horn. Enabling subscribes to the horn event and disabling unsubscribes, so a disabled
 * bus is not called. A horn nearby starts a timer, whose callback plays the answering sound.
 */
#include "world/AIBusController.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "host/Audio.h"
#include "host/Runtime.h"
#include "world/GameManager.h"

#include <algorithm>

void AIBusController::Awake() {
    if (!car) car = GetComponent<CarControl>();
}

void AIBusController::OnEnable() {
    if (CarControl* c = car.get()) c->maxSpeed = host::Random::Range(kMinMaxSpeed, kMaxMaxSpeed);
    const GameManager* game = GameManager::Instance.get();
    if (game && rend && !game->busMaterial.empty()) {
        // With 5 materials the index is drawn from 0 to 4; beyond 17 the rest are not used.
        const int paints = std::min(kPaints, static_cast<int>(game->busMaterial.size()));
        rend->sharedMaterial = game->busMaterial[static_cast<size_t>(host::Random::Range(0, paints))];
    }
    const int b = host::Random::Range(0, kBodies);
    if (game && filter && static_cast<size_t>(b) < game->meshVariation.size())
        filter->mesh = game->meshVariation[static_cast<size_t>(b)];
    if (brake) brake->transform().localScale = b == 1 ? glm::vec3(1.0f, 1.2f, 1.0f) : glm::vec3(1.0f);
    PlayerController::onParapap.Add(this, [this] { PlayerParapap(); });
    isParapap = false;
}

void AIBusController::OnDisable() { PlayerController::onParapap.Remove(this); }

void AIBusController::PlayerParapap() {
    const CarControl* bus = PlayerController::Car();
    if (!bus || isParapap) return;
    const glm::vec3 d = transform().position() - bus->transform().position();
    // Squared distances need no root: 60 units gives 3600 and is answered, 70 gives 4900 and is
    // not.
    if (glm::dot(d, d) > kAnswerRangeSq) return;
    isParapap = true;  // a traffic bus answers once in its life
    Invoke("Parapap", kAnswerDelay, [this] { Parapap(); });
}

void AIBusController::Parapap() { host::Audio::Play("Par_1"); }
