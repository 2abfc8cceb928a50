#include "scenes/DebugOverlayBuilder.h"

#include "host/Ui.h"
#include "scenes/WidgetKit.h"
#include "services/MiscManager.h"

namespace scenes {

namespace {
constexpr int kOverlayOrder = 90;  // over every scene's screens, under the adverts (100)
}  // namespace

MiscManager* BuildDebugOverlay(host::Runtime& rt) {
    host::GameObject* holder = rt.CreateObject("DebugOverlay");
    auto* canvas = holder->AddComponent<host::Canvas>();
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = kOverlayOrder;
    auto* misc = holder->AddComponent<MiscManager>();
    host::GameObject* fps = UiRect(rt, "FPS", holder, {0.5f, 1.0f}, {0.0f, -92.0f}, {220.0f, 34.0f});
    misc->fpsLabel = UiLabel(rt, fps, "FPS: 0.00", 22);
    misc->fpsLabel->raycastTarget = false;
    // the log along the left edge, its newest line at the bottom
    host::GameObject* log = UiRect(rt, "DebugLog", holder, {0.0f, 0.5f}, {12.0f, 0.0f}, {620.0f, 300.0f}, {0.0f, 0.5f});
    misc->debugLabel = UiLabel(rt, log, "", 16, host::TextAnchor::LowerLeft);
    misc->debugLabel->raycastTarget = false;
    // the live traffic count under the counter (the run's spawner writes it)
    host::GameObject* traffic = UiRect(rt, "TrafficCount", holder, {0.5f, 1.0f}, {0.0f, -124.0f}, {220.0f, 26.0f});
    misc->trafficLabel = UiText(traffic, "0", 18, host::TextAnchor::MiddleRight);
    misc->trafficLabel->raycastTarget = false;
    host::GameObject* caption = UiRect(rt, "Caption", traffic, {0.0f, 0.5f}, {0.0f, 0.0f}, {120.0f, 26.0f}, {0.0f, 0.5f});
    UiText(caption, Words{"Traffic:", "Lalu lintas:"}, 18, host::TextAnchor::MiddleLeft)->raycastTarget = false;
    misc->fpsLabel->gameObject()->SetActive(false);
    misc->debugLabel->gameObject()->SetActive(false);
    misc->trafficLabel->gameObject()->SetActive(false);
    return misc;
}

}  // namespace scenes
