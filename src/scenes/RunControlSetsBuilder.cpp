#include "scenes/RunScreens.h"

#include "driving/LeftRightInputManager.h"
#include "driving/SteeringWheel.h"
#include "driving/UIInput.h"
#include "driving/UIManager.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"

using host::GameObject;
using host::Runtime;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

namespace {


// A pedal or steering button of a control set: its picture, or an icon on a dark plate.
UIInput* Pedal(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
               const std::string& pedalSprite, const std::string& icon, float sensitivity, float gravity) {
    GameObject* g = UiRect(rt, name, parent, glm::vec2(0.5f), pos, size);
    if (!pedalSprite.empty()) {
        UiImage(g, pedalSprite, kPedalColour)->preserveAspect = true;
    } else {
        UiImage(g, "rounded-large", kSteerColour);
        UiImage(UiRect(rt, "Icon", g, glm::vec2(0.5f), glm::vec2(0.0f), size * 0.5f), icon,
                glm::vec4(1.0f, 1.0f, 1.0f, 0.95f))
            ->raycastTarget = false;
    }
    auto* in = g->AddComponent<UIInput>();
    in->sensitivity = sensitivity;
    in->gravity = gravity;
    return in;
}

// A group of controls that moves to the player's side ("SteerPos"); `steering` groups
// sit on the chosen side, pedal groups on the other.
LeftRightInputManager* SideGroup(Runtime& rt, const std::string& name, GameObject* parent, bool steering,
                                 glm::vec2 size) {
    const float y = size.y * 0.5f + 30.0f;
    const float x = size.x * 0.5f + 40.0f;
    GameObject* g = UiRect(rt, name, parent, glm::vec2(0.0f), glm::vec2(x, y), size);
    auto* lr = g->AddComponent<LeftRightInputManager>();
    const glm::vec2 left(0.0f, 0.0f), right(1.0f, 0.0f);
    if (steering) {
        lr->minAnchor = lr->maxAnchor = {left, right};
        lr->prefsPosition = {glm::vec2(x, y), glm::vec2(-x, y)};
    } else {
        lr->minAnchor = lr->maxAnchor = {right, left};
        lr->prefsPosition = {glm::vec2(-x, y), glm::vec2(x, y)};
    }
    return lr;
}

// Gas and brake of one control set.
void Pedals(Runtime& rt, GameObject* set, const std::string& suffix, UIInput*& gas, UIInput*& brake) {
    LeftRightInputManager* group = SideGroup(rt, "Pedals" + suffix, set, false, glm::vec2(300.0f, 190.0f));
    brake = Pedal(rt, group->gameObject(), "Brake" + suffix, glm::vec2(-70.0f, -15.0f), glm::vec2(150.0f, 130.0f),
                  "pedal-brake", "", 4.0f, 6.0f);
    gas = Pedal(rt, group->gameObject(), "Gas" + suffix, glm::vec2(85.0f, 0.0f), glm::vec2(110.0f, 190.0f), "pedal-gas",
                "", 2.0f, 2.0f);
}

// The three control sets (touch, tilt, wheel), each with its pedals, handed to the in-run
// screen and hidden until it shows the one of the chosen method; the wheel's image.
}  // namespace

GameObject* BuildControlSets(Runtime& rt, GameObject* hud, UIManager* ui) {
    GameObject* touchSet = UiFill(rt, "TouchInput", hud);
    GameObject* tiltSet = UiFill(rt, "AccelInput", hud);
    GameObject* wheelSet = UiFill(rt, "WheelInput", hud);
    UIInput *gas = nullptr, *brake = nullptr;
    {
        LeftRightInputManager* steer = SideGroup(rt, "SteerButtons", touchSet, true, glm::vec2(330.0f, 150.0f));
        ui->leftInput = Pedal(rt, steer->gameObject(), "Left", glm::vec2(-80.0f, 0.0f), glm::vec2(140.0f, 140.0f), "",
                              "arrow-left", 4.0f, 8.0f);
        ui->rightInput = Pedal(rt, steer->gameObject(), "Right", glm::vec2(80.0f, 0.0f), glm::vec2(140.0f, 140.0f), "",
                               "arrow-right", 4.0f, 8.0f);
        Pedals(rt, touchSet, "", gas, brake);
        ui->gasInput = gas;
        ui->brakeInput = brake;
    }
    {
        Pedals(rt, tiltSet, "2", gas, brake);
        ui->gasInput2 = gas;
        ui->brakeInput2 = brake;
    }
    GameObject* wheelImage = nullptr;
    {
        // the wheel first, so it listens before its group is first placed
        GameObject* group = UiRect(rt, "WheelGroup", wheelSet, glm::vec2(0.0f), glm::vec2(170.0f, 170.0f),
                                   glm::vec2(260.0f, 260.0f));
        UiImage(group, "circle", kSteerColour)->raycastTarget = false;
        wheelImage = UiRect(rt, "Wheel", group, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(240.0f, 240.0f));
        host::Image* img = UiImage(wheelImage, "steering-wheel", glm::vec4(1.0f, 1.0f, 1.0f, 0.92f));
        auto* wheel = wheelImage->AddComponent<SteeringWheel>();
        wheel->UI_Element = img;
        wheel->rectT = wheelImage->GetComponent<host::RectTransform>();
        auto* lr = group->AddComponent<LeftRightInputManager>();
        lr->minAnchor = lr->maxAnchor = {glm::vec2(0.0f), glm::vec2(1.0f, 0.0f)};
        lr->prefsPosition = {glm::vec2(170.0f, 170.0f), glm::vec2(-170.0f, 170.0f)};
        wheel->leftRight = lr;
        Pedals(rt, wheelSet, "3", gas, brake);
        ui->gasInput3 = gas;
        ui->brakeInput3 = brake;
    }
    ui->touchInput = touchSet;
    ui->accelInput = tiltSet;
    ui->wheelInput = wheelSet;
    touchSet->SetActive(false);
    tiltSet->SetActive(false);
    wheelSet->SetActive(false);
    return wheelImage;
}

}  // namespace scenes
