/*
 * Keeps one list of open popups, shared by all of them, in the order they were enabled. Enabling
 * and disabling edit it, Top reads its back, and CloseTop acts on what Top returns.
 */
#include "host/UiModal.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {
// The open popups, oldest first.
std::vector<Ref<UiModal>>& Open() {
    static std::vector<Ref<UiModal>> open;
    return open;
}
}  // namespace

void UiModal::OnEnable() {
    auto& open = Open();
    // Taking itself out first keeps one entry per popup and makes a reopened one the newest.
    std::erase_if(open, [this](const Ref<UiModal>& m) { return !m || m.get() == this; });
    open.emplace_back(this);
    toFront_ = true;
}

void UiModal::OnDisable() {
    std::erase_if(Open(), [this](const Ref<UiModal>& m) { return !m || m.get() == this; });
}

void UiModal::Update() {
    if (!toFront_) return;
    toFront_ = false;
    gameObject()->SetAsLastSibling();
}

UiModal* UiModal::Top() {
    auto& open = Open();
    std::erase_if(open, [](const Ref<UiModal>& m) { return !m || !m->isActiveAndEnabled(); });
    return open.empty() ? nullptr : open.back().get();
}

bool UiModal::CloseTop() {
    UiModal* top = Top();
    if (!top) return false;
    Button* close = top->closeButton.get();
    if (!close || !close->gameObject()->activeInHierarchy() || !close->IsInteractable()) return false;
    return close->Click();
}

}  // namespace host
