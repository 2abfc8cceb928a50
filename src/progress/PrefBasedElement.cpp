#include "progress/PrefBasedElement.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"

void PrefBasedElement::OnEnable() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    if (prefs.GetInt(prefsKey, 0) != 0) return;
    if (host::GameObject* m = go.get()) m->SetActive(true);
    if (host::Button* b = btn.get())
        b->onClick.AddListener(this, [this] {
            host::Runtime::Current().prefs().SetInt(prefsKey, 1);
            if (host::GameObject* m = go.get()) m->SetActive(false);
        });
}

void PrefBasedElement::OnDisable() {
    if (host::Button* b = btn.get()) b->onClick.RemoveAllListeners();
}
