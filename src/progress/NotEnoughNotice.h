#pragma once
// "Not enough coins" with the amount missing: a purchase that cannot be paid plays
// "NotEnough" through here, and the notice shows how many coins the player still needs
// for a moment, in the player's language, over every popup.
#include "host/Object.h"
#include "host/UiWidgets.h"

class NotEnoughNotice : public host::Behaviour<NotEnoughNotice> {
public:
    static host::Ref<NotEnoughNotice> Instance;

    host::Ref<host::GameObject> panel;  // shown while the notice stands
    host::Ref<host::Text> label;
    float showSeconds = 2.5f;

    // Plays "NotEnough" and, when the scene has a notice, shows the coins `price` lacks.
    static void Tell(int price);
    // "Not enough coins: 1,200 more needed." for a shortfall of 1200 coins.
    static std::string Sentence(int missing, int language);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics() { Instance.reset(); }

private:
    float left_ = 0.0f;
};
