/*
 * Builds a top-of-screen panel on first use and from then on reuses that one object, reached
 * through the static Instance. Show() stores both language texts, activates the panel and redraws;
 * a language switch redraws from the same stored pair. Hiding only deactivates the child panel, so
 * the component on the root stays enabled and subscribed.
 */
#include "services/SaveNotice.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "host/UiCanvas.h"
#include "host/UiText.h"
#include "services/LocalizationManager.h"

host::Ref<SaveNotice> SaveNotice::Instance;
const host::StaticReset kStatics("SaveNotice", &SaveNotice::ResetStatics);

namespace {
constexpr int kAboveEverything = 1000;
const glm::vec4 kBack{0.55f, 0.07f, 0.07f, 0.94f};

SaveNotice* Make(host::Runtime& rt) {
    host::GameObject* root = rt.CreateObject("SaveNotice");
    root->AddComponent<host::Canvas>()->sortingOrder = kAboveEverything;
    host::DontDestroyOnLoad(root);
    host::GameObject* panel = rt.CreateObject("SaveNoticePanel", root);
    auto* r = panel->AddComponent<host::RectTransform>();
    r->anchorMin = r->anchorMax = {0.5f, 1.0f};
    r->pivot = {0.5f, 1.0f};
    r->anchoredPosition = {0.0f, -8.0f};
    r->sizeDelta = {1180.0f, 84.0f};
    auto* back = panel->AddComponent<host::Image>();
    back->sprite = "rounded";
    back->color = kBack;
    back->raycastTarget = false;
    host::GameObject* text = rt.CreateObject("SaveNoticeLabel", panel);
    auto* tr = text->AddComponent<host::RectTransform>();
    tr->anchorMin = glm::vec2(0.0f);
    tr->anchorMax = glm::vec2(1.0f);
    // With the anchors stretched to the panel's corners, sizeDelta is added to the parent's size:
    // 1180 - 24 = 1156 wide and 84 - 8 = 76 high, a margin of 12 and 4 on each side.
    tr->sizeDelta = {-24.0f, -8.0f};
    host::Text* label = host::AddText(text, "", 17, host::TextAnchor::MiddleCenter, false, glm::vec4(1.0f));
    label->raycastTarget = false;
    auto* notice = root->AddComponent<SaveNotice>();
    notice->label = label;
    notice->panel = panel;
    return notice;
}
}  // namespace

void SaveNotice::Show(const std::string& english, const std::string& indonesian) {
    host::Runtime* rt = host::Runtime::CurrentOrNull();
    // Without a runtime there is nothing to build the notice in, so the message is dropped.
    if (!rt) return;
    SaveNotice* n = Instance.get();
    if (!n) {
        n = Make(*rt);
        Instance = n;
    }
    n->message = {english, indonesian};
    if (n->panel) n->panel->SetActive(true);
    n->Refresh();
}

void SaveNotice::Hide() {
    if (SaveNotice* n = Instance.get()) {
        n->message = {};
        if (n->panel) n->panel->SetActive(false);
    }
}

std::string SaveNotice::Shown() {
    const SaveNotice* n = Instance.get();
    if (!n || !n->panel || !n->panel->activeSelf() || !n->label) return "";
    return n->label->text;
}

void SaveNotice::Refresh() {
    host::Runtime* rt = host::Runtime::CurrentOrNull();
    // Only a stored 0 picks English; a missing key, another number or no runtime gives 1, so the
    // result is always a valid index into the two texts.
    const int language = rt && rt->prefs().GetInt("Localization", 1) == 0 ? 0 : 1;
    if (label) label->text = message[static_cast<size_t>(language)];
}

void SaveNotice::OnEnable() {
    LocalizationManager::onLocalizationChanged.Add(this, [this](int) { Refresh(); });
}

void SaveNotice::OnDisable() { LocalizationManager::onLocalizationChanged.Remove(this); }

void SaveNotice::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}
