#pragma once
// The menu scene "Menu" (build number 1): the garage. The displayed bus turns slowly on a
// lit stand between the stat panel (left) and the mode, stage and horn-tune choices
// (right); the top bar holds the back button, the best scores, the coin balance, the free
// gift and the social page; the purchase popups, the quit question and the what's-new
// popup lie over everything.
//
// Buttons a script can tap by object name:
//   garage-quit garage-prev garage-next garage-play gift social
//   bus-buy bus-buy-confirm bus-buy-close
//   body-toggle body-buy body-buy-confirm body-buy-close
//   upgrade-str upgrade-spd upgrade-hnd upgrade-brk upgrade-confirm upgrade-close
//   tune-1 ... tune-10 (choose a bought tune), tune-1-lock ... tune-10-lock (a locked one),
//   tune-listen tune-buy tune-close
//   mode-fuel mode-rush mode-two-way
//   stage-coast stage-village stage-toll stage-city
//   quit-yes quit-no whats-new-ok
#include "host/Object.h"
#include "host/Runtime.h"

#include <nlohmann/json.hpp>

#include <string>

namespace scenes {

// data/gift.json: the coins the free gift pays.
struct GiftTuning {
    static constexpr const char* kFileName = "gift.json";
    int coinAmount = 150;

    // False and `error` when "coinAmount" is missing or not a whole number from 1 to
    // 100000 (`out` is then untouched).
    static bool FromJson(const nlohmann::json& j, GiftTuning& out, std::string* error = nullptr);
};

// What the menu reads from data/: the paints and bodies of the buses (road.json, the
// number of buses from garage.json), the social page (garage.json) and the gift's coins
// (gift.json).
struct MenuTuning {
    int buses = 1;
    int hornTunes = 1;
    std::string socialPage;
    int giftCoins = 150;

    static MenuTuning Load();
};

void BuildMenuScene(host::Runtime& rt);
// Registers "Menu" with build number 1.
void RegisterMenuScene(host::Runtime& rt);

}  // namespace scenes
