#pragma once
// The language button's picture: the flag of the language in use. The button's click
// (wired by the scene) toggles the language.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>
#include <vector>

class ButtonLocalization : public host::Behaviour<ButtonLocalization> {
public:
    host::Ref<host::Image> langImg;
    std::vector<std::string> langSprite;  // indexed by language

    void SetFlag(int index);

    void OnEnable() override;
    void OnDisable() override;
};
