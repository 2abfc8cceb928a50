/*
 * Creates a label in one call, switching off its raycast target so that presses pass to what lies
 * behind.
 */
#include "host/UiText.h"

namespace host {

Text* AddText(GameObject* g, const std::string& text, int size, TextAnchor align, bool bold, glm::vec4 colour) {
    auto* t = g->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    t->bold = bold;
    t->color = colour;
    t->raycastTarget = false;
    return t;
}

}  // namespace host
