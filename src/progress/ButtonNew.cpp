/*
 * Shows a marker while its pref is 0; a click on the button stores 1 and hides it.
 */
#include "progress/ButtonNew.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"

void ButtonNew::Awake() { btn = GetComponent<host::Button>(); }

void ShowNewMarker(const void* owner, host::Button* btn, const std::string& prefsKey, host::GameObject* marker) {
    if (host::Runtime::Current().prefs().GetInt(prefsKey, 0) != 0) return;
    if (marker) marker->SetActive(true);
    if (!btn) return;
    // The lambda copies the key and holds the marker by Ref, tested at click time, so it needs
    // neither the owner nor a raw pointer.
    btn->onClick.AddListener(owner, [prefsKey, ref = host::Ref<host::GameObject>(marker)] {
        host::Runtime::Current().prefs().SetInt(prefsKey, 1);
        if (ref) ref->SetActive(false);
    });
}

void ButtonNew::OnEnable() { ShowNewMarker(this, btn.get(), prefsKey, newGO.get()); }

void ButtonNew::OnDisable() {
    if (host::Button* b = btn.get()) b->onClick.RemoveAllListeners();
}
