#pragma once
// The sound-effects switch button: a click flips "Sound" and shows the on or off picture.
// Its click sound plays after the toggle, so it is heard only when sound comes on.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <array>
#include <string>

class ButtonSound : public host::Behaviour<ButtonSound> {
public:
    host::Ref<host::Button> btn;  // the button on the same object
    host::Ref<host::Image> soundImg;
    std::array<std::string, 2> soundSprite;  // [0] muted, [1] on

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Click();
    void Refresh();
};
