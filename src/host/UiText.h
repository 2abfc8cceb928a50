#pragma once
// A label widget.
#include "host/Object.h"
#include "host/UiGraphic.h"

#include <string>

namespace host {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Behaviour<Text, Graphic> {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
};

// A label added to `g` with its text, size, alignment, weight and colour; it takes no presses.
Text* AddText(GameObject* g, const std::string& text, int size, TextAnchor align, bool bold, glm::vec4 colour);

}  // namespace host
