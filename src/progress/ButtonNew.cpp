#include "progress/ButtonNew.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"

void ButtonNew::Awake() { btn = GetComponent<host::Button>(); }

void ButtonNew::OnEnable() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    if (prefs.GetInt(prefsKey, 0) != 0) return;
    if (host::GameObject* m = newGO.get()) m->SetActive(true);
    if (host::Button* b = btn.get())
        b->onClick.AddListener(this, [this] {
            host::Runtime::Current().prefs().SetInt(prefsKey, 1);
            if (host::GameObject* m = newGO.get()) m->SetActive(false);
        });
}

void ButtonNew::OnDisable() {
    if (host::Button* b = btn.get()) b->onClick.RemoveAllListeners();
}
