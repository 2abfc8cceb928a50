/*
 * Rewrites the label only when the displayed bus changes; `shown_` starts at -1, so index 0 too is
 * written at first, as "BUS 1".
 */
#include "progress/BusCaption.h"

#include "progress/UIMenuManager.h"

#include <string>

void BusCaption::Update() {
    const UIMenuManager* menu = UIMenuManager::Instance.get();
    if (!menu || !label || menu->currentBus == shown_) return;
    shown_ = menu->currentBus;
    label->text = "BUS " + std::to_string(shown_ + 1) + " / " + std::to_string(menu->BusCount());
}
