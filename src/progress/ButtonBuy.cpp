/*
 * While enabled, a click compares the balance with `price` and chooses between the sound and the
 * notice; no coins are taken here.
 */
#include "progress/ButtonBuy.h"

#include "host/Audio.h"
#include "progress/NotEnoughNotice.h"
#include "services/MemoryManager.h"

void ButtonBuy::Awake() { btn = GetComponent<host::Button>(); }

void ButtonBuy::OnEnable() {
    if (host::Button* b = btn.get()) b->onClick.AddListener(this, [this] { Check(); });
}

void ButtonBuy::OnDisable() {
    if (host::Button* b = btn.get()) b->onClick.RemoveAllListeners();
}

void ButtonBuy::Check() const {
    // Without a MemoryManager the balance counts as 0, so a price above 0 is refused.
    const int balance = MemoryManager::Instance ? MemoryManager::Instance->Coin() : 0;
    if (balance >= price) host::Audio::Play(audioID);
    else NotEnoughNotice::Tell(price);
}
