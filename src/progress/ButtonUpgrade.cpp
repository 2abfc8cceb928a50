/*
 * Answers a click on the upgrade button with a sound or a notice, taking no coins. Check asks
 * PendingAtMaximum first, because PendingPrice gives 0 at the maximum and a balance of 0 would
 * already cover that. Both read the active stat's level from the menu and its costs from
 * BalancingLibrary.
 */
#include "progress/ButtonUpgrade.h"

#include "driving/BalancingLibrary.h"
#include "host/Audio.h"
#include "host/Log.h"
#include "progress/NotEnoughNotice.h"
#include "progress/UIMenuManager.h"
#include "services/MemoryManager.h"

#include <algorithm>
#include <string>

void ButtonUpgrade::Awake() { btn = GetComponent<host::Button>(); }

void ButtonUpgrade::OnEnable() {
    if (host::Button* b = btn.get()) b->onClick.AddListener(this, [this] { Check(); });
}

void ButtonUpgrade::OnDisable() {
    if (host::Button* b = btn.get()) b->onClick.RemoveAllListeners();
}

int ButtonUpgrade::PendingPrice() {
    UIMenuManager* menu = UIMenuManager::Instance.get();
    const BalancingLibrary* lib = BalancingLibrary::Instance;
    if (!menu || !lib) return 0;
    host::Log::Info(std::to_string(menu->currentBus) + " " + std::to_string(menu->activeStats));
    if (menu->activeStats < 0 || menu->activeStats > 3) return 0;
    const int level = menu->Level(menu->activeStats);
    const std::vector<int>& cost = lib->CostTable(menu->activeStats);
    // The level is the index of the next step's cost: with costs {100, 200, 300}, level 1 costs
    // 200, while level 3 is past the end and gives 0.
    return level >= 0 && static_cast<size_t>(level) < cost.size() ? cost[static_cast<size_t>(level)] : 0;
}

bool ButtonUpgrade::PendingAtMaximum() {
    const UIMenuManager* menu = UIMenuManager::Instance.get();
    const BalancingLibrary* lib = BalancingLibrary::Instance;
    if (!menu || !lib || menu->activeStats < 0 || menu->activeStats > 3) return false;
    // A negative level is raised to 0 before the cast, which would otherwise make it a huge number
    // and report a maximum.
    return static_cast<size_t>(std::max(menu->Level(menu->activeStats), 0)) >= lib->CostTable(menu->activeStats).size();
}

void ButtonUpgrade::Check() const {
    // a stat at its maximum has nothing to buy: a plain click, not the upgrade's fanfare
    if (PendingAtMaximum()) {
        host::Audio::Play("BtnClick");
        return;
    }
    const int price = PendingPrice();
    const int balance = MemoryManager::Instance ? MemoryManager::Instance->Coin() : 0;
    if (balance >= price) host::Audio::Play(audioID);
    else NotEnoughNotice::Tell(price);
}
