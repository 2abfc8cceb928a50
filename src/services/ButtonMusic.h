#pragma once
// The music switch button: a click flips "Music" through the scene's AudioManager and shows
// the on or off picture.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <array>
#include <string>

class ButtonMusic : public host::Behaviour<ButtonMusic> {
public:
    host::Ref<host::Button> btn;  // the button on the same object
    host::Ref<host::Image> musicImg;
    std::array<std::string, 2> musicSprite;  // [0] off, [1] on

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Click();
    void Refresh();
};
