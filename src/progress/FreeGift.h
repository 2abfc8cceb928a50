#pragma once
// The free coin gift of the menu: a button that pays `coinAmount` coins and then rests for
// three hours, counting down "hh:mm:ss". The last redemption is stored under "FreeGift"
// as a local date-time text, so the rest runs on while the game is closed.
#include "host/Animator.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <array>
#include <chrono>
#include <string>

class FreeGift : public host::Behaviour<FreeGift> {
public:
    static constexpr const char* kPrefKey = "FreeGift";

    std::chrono::system_clock::time_point lastGift{};  // none: the earliest time, so the gift is due
    host::Ref<host::Text> countDown;
    host::Ref<host::Button> giftBtn;
    host::Ref<host::GameObject> notif;
    host::Ref<host::GameObject> bonusCoinAnimation;
    int coinAmount = 0;
    std::chrono::seconds gift = std::chrono::hours(3);
    host::Ref<host::Animator> anim;
    host::Ref<host::GameObject> giftButton;  // its rotation is the animation's
    std::array<std::string, 2> localizedText{"REDEEM", "AMBIL"};
    std::array<std::string, 2> localizedTitle{"Free coin are waiting for you.", "Koin gratis menunggumu."};
    std::array<std::string, 2> localizedMessage{"Your free coin are available, redeem now!",
                                                "Ambil koin gratis untukmu sekarang!"};

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void RedeemGift();
    void ToggleFreeGift(bool b);
    void CalculateTime();

    // "{0:00}:{1:00}:{2:00}" of the hours (0..23), minutes and seconds components.
    static std::string Countdown(std::chrono::milliseconds remaining);

private:
    void StartTicking();
    // What is left of the rest period now (zero or less: the gift is due).
    std::chrono::milliseconds Remaining() const;
    bool started_ = false;
};
