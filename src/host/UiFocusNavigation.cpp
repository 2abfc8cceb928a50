#include "host/UiFocusNavigation.h"

#include "host/Ui.h"

#include <cmath>
#include <limits>

namespace host {

bool Focusable(const Button* b) { return b && b->gameObject()->activeInHierarchy() && b->IsInteractable(); }

namespace {

Button* Step(const std::vector<Ref<Button>>& buttons, const Button* from, int step) {
    const int n = static_cast<int>(buttons.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (buttons[static_cast<size_t>(i)].get() == from) at = i;
    for (int k = 1; k <= n; ++k) {
        Button* b = buttons[static_cast<size_t>(((at + step * k) % n + n) % n)].get();
        if (Focusable(b)) return b;
    }
    return nullptr;
}

// The gap between two intervals (0 when they overlap).
float Gap(float aMin, float aMax, float bMin, float bMax) { return std::max({0.0f, bMin - aMax, aMin - bMax}); }

Button* Nearest(const std::vector<Ref<Button>>& buttons, const Button* from, glm::vec2 dir, glm::vec2 screen) {
    const UiRect a = UiSystem::FrameOf(*from->gameObject(), screen).ScreenBounds();
    const bool horizontal = dir.x != 0.0f;
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Ref<Button>& ref : buttons) {
        Button* b = ref.get();
        if (b == from || !Focusable(b)) continue;
        const UiRect r = UiSystem::FrameOf(*b->gameObject(), screen).ScreenBounds();
        // how far it lies ahead, centre to centre, and how far off to the side edge to edge
        const float ahead = glm::dot(r.center() - a.center(), dir);
        // its middle lies past this button's edge on that side
        const float edge = horizontal ? a.width() * 0.5f : a.height() * 0.5f;
        if (ahead <= edge) continue;
        const float aside = horizontal ? Gap(a.min.y, a.max.y, r.min.y, r.max.y) : Gap(a.min.x, a.max.x, r.min.x, r.max.x);
        const float offCentre = std::fabs(horizontal ? r.center().y - a.center().y : r.center().x - a.center().x);
        // a button in line comes first; further off the line costs more than further ahead
        const float score = ahead + 3.0f * aside + 0.25f * offCentre;
        if (score < bestScore) best = b, bestScore = score;
    }
    return best;
}

}  // namespace

Button* FocusTarget(const std::vector<Ref<Button>>& buttons, const Button* from, FocusMove move, glm::vec2 screen) {
    if (buttons.empty()) return nullptr;
    switch (move) {
        case FocusMove::Next: return Step(buttons, from, 1);
        case FocusMove::Previous: return Step(buttons, from, -1);
        default: break;
    }
    if (!Focusable(from)) return Step(buttons, from, 1);
    const glm::vec2 dir = move == FocusMove::Left    ? glm::vec2(-1.0f, 0.0f)
                          : move == FocusMove::Right ? glm::vec2(1.0f, 0.0f)
                          : move == FocusMove::Up    ? glm::vec2(0.0f, 1.0f)
                                                     : glm::vec2(0.0f, -1.0f);  // screen y grows upwards
    return Nearest(buttons, from, dir, screen);
}

}  // namespace host
