#include "progress/CoinBurst.h"

#include "host/Runtime.h"

void CoinBurst::Update() {
    t_ += host::Time::deltaTime();
    if (t_ >= duration) gameObject()->SetActive(false);
}
