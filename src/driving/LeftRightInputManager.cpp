/*
 * Awake reads the stored side once; each enable then places the rectangle, and
 * ButtonSteerPosition::onChange drives later moves through SetPosition. The event is raised after
 * the rectangle is written, so a listener can measure the new placement right in its callback.
 */
#include "driving/LeftRightInputManager.h"

#include "driving/ButtonSteerPosition.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"

namespace {
template <class T>
bool Has(const std::vector<T>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size();
}
}  // namespace

void LeftRightInputManager::Awake() {
    rect = GetComponent<host::RectTransform>();
    prefs = host::Runtime::Current().prefs().GetInt("SteerPos", 0);
}

void LeftRightInputManager::OnEnable() {
    ButtonSteerPosition::onChange.Add(this, [this](int id) { SetPosition(id); });
    SetPosition(prefs);
}

void LeftRightInputManager::OnDisable() { ButtonSteerPosition::onChange.Remove(this); }

void LeftRightInputManager::SetPosition(int p) {
    // a hand-edited preference may name a side the tables do not have
    if (!Has(minAnchor, p) || !Has(maxAnchor, p) || !Has(prefsPosition, p)) p = 0;
    prefs = p;
    // Tested again because with empty tables even the fallback 0 has no entry; then nothing moves,
    // yet listeners are still told.
    if (rect && Has(minAnchor, p) && Has(maxAnchor, p) && Has(prefsPosition, p)) {
        rect->anchorMin = minAnchor[static_cast<size_t>(p)];
        rect->anchorMax = maxAnchor[static_cast<size_t>(p)];
        rect->anchoredPosition = prefsPosition[static_cast<size_t>(p)];
    }
    onChanged.Raise();
}
