/*
 * Enabling plays the sound; Update then moves the label by a fraction of the remaining way until
 * it is close enough to recycle.
 */
#include "world/BonusCoinInfo.h"

#include "host/Audio.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "world/ObjectPool.h"

#include <algorithm>

void BonusCoinInfo::OnEnable() { host::Audio::Play("GetBonusCoin"); }

void BonusCoinInfo::Update() {
    host::Transform& t = transform();
    // The local z doubles as the "placed" mark: start and target both have z = 7 by default, so
    // the rise does not trigger a restart.
    if (t.localPosition.z != kPlacedZ) {  // just attached to the bus
        t.localPosition = startPosition;
        isAnimate = true;
    } else if (!isAnimate) {
        return;
    }
    const float k = host::Runtime::Current().prefs().GetInt("Cam", 0) == 2 ? 2.0f : 1.0f;
    const float f = std::clamp(host::Time::deltaTime() * k, 0.0f, 1.0f);
    t.localPosition += (targetPosition - t.localPosition) * f;
    if (glm::distance(t.localPosition, targetPosition) < kDoneDistance) Deactivate();
}

void BonusCoinInfo::Deactivate() { ObjectPool::Recycle(this); }
