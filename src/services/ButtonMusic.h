#pragma once
// The music switch button: a click flips "Music" through the scene's AudioManager and shows
// the on or off picture.
#include "services/AudioSwitchButton.h"

class ButtonMusic : public host::Behaviour<ButtonMusic, AudioSwitchButton> {
public:
    host::Ref<host::Image> musicImg;
    std::array<std::string, 2> musicSprite;  // [0] off, [1] on

protected:
    void Toggle() override;
    bool IsOn() const override;
    host::Image* Picture() const override { return musicImg.get(); }
    const std::array<std::string, 2>& Sprites() const override { return musicSprite; }
};
