#pragma once
// The sound-effects switch button: a click flips "Sound" and shows the on or off picture.
// Its click sound plays after the toggle, so it is heard only when sound comes on.
#include "services/AudioSwitchButton.h"

class ButtonSound : public host::Behaviour<ButtonSound, AudioSwitchButton> {
public:
    host::Ref<host::Image> soundImg;
    std::array<std::string, 2> soundSprite;  // [0] muted, [1] on

protected:
    void Toggle() override;
    bool IsOn() const override;
    host::Image* Picture() const override { return soundImg.get(); }
    const std::array<std::string, 2>& Sprites() const override { return soundSprite; }
};
