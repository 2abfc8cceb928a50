/*
 * Puts the splash screen together on one canvas: a painted backdrop, the game's name, a load bar,
 * a tap hint and a full-screen button. Nothing here runs per frame; the code creates objects and
 * links them. SplashManager sits on the canvas and receives the tap, while SplashAnimation is
 * handed that manager, the logo, the bar's fill and the hint. The linked parts are therefore made
 * before the animation component that refers to them.
 */
#include "scenes/SplashScene.h"

#include "host/UiWidgets.h"
#include "progress/AndroidBackButtonHandler.h"
#include "progress/SplashAnimation.h"
#include "progress/SplashManager.h"
#include "scenes/DebugOverlayBuilder.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"
#include "services/AudioManager.h"

#include <algorithm>
#include <cmath>

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {
using namespace look;  // the colours: scenes/Look.h

void BuildSplashScene(Runtime& rt) {
    host::BuildScope build;
    GameObject* canvasGo = rt.CreateObject("SplashCanvas");
    canvasGo->AddComponent<host::Canvas>()->matchWidthOrHeight = 0.5f;
    auto* splash = canvasGo->AddComponent<SplashManager>();
    // the garage's music starts with the splash (the garage goes on with it), and M and N
    // work here as in every scene
    rt.CreateObject("AudioManager")->AddComponent<AudioManager>()->musicID = "MenuMusic";

    // a dusk sky over a road that runs into the distance
    GameObject* sky = UiFill(rt, "Sky", canvasGo);
    UiImage(sky, "", kNight);
    GameObject* glow = UiRect(rt, "Glow", canvasGo, {0.5f, 0.0f}, {0, 140}, {1600, 420});
    UiImage(glow, "pill", glm::vec4(0.95f, 0.45f, 0.2f, 0.35f))->raycastTarget = false;
    GameObject* sun = UiRect(rt, "Sun", canvasGo, {0.5f, 0.0f}, {0, 250}, {170, 170});
    UiImage(sun, "circle", glm::vec4(1.0f, 0.7f, 0.3f, 0.9f))->raycastTarget = false;
    GameObject* ground = UiRect(rt, "Ground", canvasGo, {0.5f, 0.0f}, {0, 0}, {4000, 250}, {0.5f, 0.0f});
    UiImage(ground, "", glm::vec4(0.07f, 0.1f, 0.09f, 1.0f))->raycastTarget = false;
    for (int i = 0; i < 5; ++i) {
        // The dashes shrink as they climb, which gives the road its depth: dash 0 is 14 by 40 at
        // height 30, dash 4 is 4.2 by 12 at height 206, still inside the 250 high ground. A longer
        // row needs a gentler step, since w would be -2 for i = 6.
        const float w = 40.0f - 7.0f * static_cast<float>(i);
        GameObject* dash = UiRect(rt, "Lane" + std::to_string(i), canvasGo, {0.5f, 0.0f},
                                  {0, 30.0f + 44.0f * static_cast<float>(i)}, {w * 0.35f, w}, {0.5f, 0.0f});
        UiImage(dash, "rounded-small", glm::vec4(1.0f, 0.9f, 0.6f, 0.8f))->raycastTarget = false;
    }

    // the name with the bus
    GameObject* logo = UiRect(rt, "Logo", canvasGo, {0.5f, 0.5f}, {0, 110}, {760, 260});
    GameObject* icon = UiRect(rt, "BusIcon", logo, {0.5f, 1.0f}, {0, -10}, {120, 120}, {0.5f, 1.0f});
    UiImage(icon, "bus", kAccent)->raycastTarget = false;
    UiText(UiRect(rt, "Title", logo, {0.5f, 0.0f}, {0, 60}, {760, 120}, {0.5f, 0.0f}), "PARAPAP", 110,
           TextAnchor::MiddleCenter, true, glm::vec4(1.0f));
    UiText(UiRect(rt, "Subtitle", logo, {0.5f, 0.0f}, {0, 14}, {760, 44}, {0.5f, 0.0f}), Words{"BUS  •  HORN  •  ROAD", "BUS  •  KLAKSON  •  JALAN"},
           26, TextAnchor::MiddleCenter, false, glm::vec4(1.0f, 1.0f, 1.0f, 0.7f));

    // the load bar and the hint
    GameObject* bar = UiRect(rt, "LoadBar", canvasGo, {0.5f, 0.5f}, {0, -120}, {420, 16});
    UiImage(bar, "bar", glm::vec4(1.0f, 1.0f, 1.0f, 0.15f))->raycastTarget = false;
    GameObject* fill = UiRect(rt, "LoadFill", bar, {0.5f, 0.5f}, {0, 0}, {420, 16});
    host::Image* fillImage = UiImage(fill, "bar", kAccent);
    fillImage->raycastTarget = false;
    // The fill is as large as the bar from the start; progress shows through fillAmount, so it
    // begins empty at 0.
    fillImage->fillAmount = 0.0f;
    host::Text* hint = UiText(UiRect(rt, "Hint", canvasGo, {0.5f, 0.5f}, {0, -170}, {600, 40}),
                              Words{"TAP TO START", "KETUK UNTUK MULAI"}, 22, TextAnchor::MiddleCenter, false);

    // a tap anywhere lets the menu in; so does the back key
    GameObject* skip = UiFill(rt, "splash-skip", canvasGo);
    // Fully transparent, yet it must stay a raycast target: it is the surface that catches the tap
    // for the button.
    auto* skipImage = UiImage(skip, "", glm::vec4(0.0f));
    skipImage->raycastTarget = true;
    auto* skipButton = skip->AddComponent<host::Button>();
    skipButton->transition = host::Button::Transition::None;
    skipButton->onClick.AddPersistentListener(splash, &SplashManager::LoadScene);
    auto* back = rt.CreateObject("BackButtonHandler", canvasGo)->AddComponent<AndroidBackButtonHandler>();
    back->defaultButton = skipButton;

    auto* anim = canvasGo->AddComponent<SplashAnimation>();
    anim->splash = splash;
    anim->logo = logo;
    anim->progressFill = fillImage;
    anim->hint = hint;
    BuildDebugOverlay(rt);
}

}  // namespace scenes
