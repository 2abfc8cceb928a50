#pragma once
// What the music and the sound switch buttons share: the button on the same object, a click
// that flips the switch, plays "BtnClick" (after the flip, so it is heard only when sound
// is on) and shows the on or off picture. Each switch says what it flips and which picture
// it shows.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <array>
#include <string>

class AudioSwitchButton : public host::Component {
public:
    host::Ref<host::Button> btn;  // the button on the same object

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // The picture follows a change made elsewhere too (the keys M and N).
    void Update() override;

    void Click();
    void Refresh();

protected:
    virtual void Toggle() = 0;
    virtual bool IsOn() const = 0;
    // The image that shows the switch and its pictures, [0] off, [1] on.
    virtual host::Image* Picture() const = 0;
    virtual const std::array<std::string, 2>& Sprites() const = 0;

private:
    int shown_ = -1;  // the state the picture shows, -1 before the first refresh
};
