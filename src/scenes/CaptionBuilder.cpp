/*
 * Builds the caption box under the hud, with its lines hidden, and hands them to a CaptionManager
 * on that box. The manager works through the pointers stored here, so each line's root, icon and
 * text must be set before the line is added.
 */
#include "scenes/CaptionBuilder.h"

#include "scenes/WidgetKit.h"
#include "services/CaptionManager.h"

namespace scenes {

namespace {
constexpr int kLines = 3;
constexpr float kLineHeight = 40.0f;
constexpr glm::vec2 kLineSize{560.0f, 36.0f};
constexpr float kTop = -150.0f;  // below the top bar's figures
}  // namespace

CaptionManager* BuildCaptions(host::Runtime& rt, host::GameObject* hud) {
    // The box is 120 high for three lines of 40. They hang from its top at 0, -40 and -80, and
    // each is drawn 36 high, which leaves a gap of 4.
    host::GameObject* box = UiRect(rt, "Captions", hud, {0.5f, 1.0f}, {0.0f, kTop}, {kLineSize.x, kLineHeight * kLines},
                                   {0.5f, 1.0f});
    auto* manager = box->AddComponent<CaptionManager>();
    for (int i = 0; i < kLines; ++i) {
        host::GameObject* line =
            UiRect(rt, "Caption" + std::to_string(i), box, {0.5f, 1.0f}, {0.0f, -kLineHeight * static_cast<float>(i)},
                   kLineSize, {0.5f, 1.0f});
        UiImage(line, "rounded-small", glm::vec4(0.0f, 0.0f, 0.0f, 0.78f))->raycastTarget = false;
        CaptionManager::Line l;
        l.root = line;
        l.icon = UiImage(UiRect(rt, "Icon", line, {0.0f, 0.5f}, {24.0f, 0.0f}, {26.0f, 26.0f}), "", glm::vec4(1.0f, 0.82f, 0.3f, 1.0f));
        l.icon->raycastTarget = false;
        l.text = UiText(UiRect(rt, "Text", line, {0.0f, 0.5f}, {48.0f, 0.0f}, {500.0f, 34.0f}, {0.0f, 0.5f}), "", 20,
                        host::TextAnchor::MiddleLeft, true, glm::vec4(1.0f));
        l.text->raycastTarget = false;
        line->SetActive(false);
        // A copy goes into the list, so later changes to l would not reach the manager.
        manager->lines.push_back(l);
    }
    return manager;
}

}  // namespace scenes
