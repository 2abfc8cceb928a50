/*
 * Turns a refused purchase into a sound and a timed message. Tell works out the shortfall, fills
 * the label and starts the countdown that Update runs down until it hides the panel.
 */
#include "progress/NotEnoughNotice.h"

#include "host/Audio.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "progress/UIMenuManager.h"
#include "services/LocalizationManager.h"
#include "services/MemoryManager.h"

#include <algorithm>

host::Ref<NotEnoughNotice> NotEnoughNotice::Instance;
const host::StaticReset kStatics("NotEnoughNotice", &NotEnoughNotice::ResetStatics);

void NotEnoughNotice::Awake() { Instance = this; }

void NotEnoughNotice::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

std::string NotEnoughNotice::Sentence(int missing, int language) {
    const std::string n = UIMenuManager::N0(missing);
    if (language != 0) return "Koin kurang " + n + " lagi.";
    return "Not enough coins: " + n + " more needed.";
}

void NotEnoughNotice::Tell(int price) {
    host::Audio::Play("NotEnough");
    NotEnoughNotice* n = Instance.get();
    if (!n || !n->label) return;
    const int balance = MemoryManager::Instance ? MemoryManager::Instance->Coin() : 0;
    // Price 5000 with 3800 coins gives 1200. At least 1 is shown, because callers also refuse when
    // the record has no slot for the item.
    n->label->text = Sentence(std::max(price - balance, 1), LocalizationManager::Localization());
    // Another refusal restarts the full time.
    n->left_ = n->showSeconds;
    if (n->panel) n->panel->SetActive(true);
}

void NotEnoughNotice::Update() {
    if (left_ <= 0.0f) return;
    left_ -= host::Time::deltaTime();
    if (left_ <= 0.0f && panel) panel->SetActive(false);
}
