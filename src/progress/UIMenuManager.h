#pragma once
// The garage screen of the menu: the bus carousel with purchases, the four stat upgrades,
// the body toggle and the horn-tune list, the mode and stage choice, the coin balance and
// the best scores. Everything lasting is in the player record or the preference store,
// written at the moment of the change; every coin change goes through MemoryManager.
#include "host/Object.h"
#include "host/Render.h"
#include "host/UiWidgets.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace host {
class PrefStore;
}

class UIMenuManager : public host::Behaviour<UIMenuManager> {
public:
    static host::Ref<UIMenuManager> Instance;

    static constexpr int kBusPrice = 10000;
    static constexpr int kShdPrice = 5000;
    static constexpr int kParapapPrice = 300;

    host::Ref<host::MeshRenderer> bushMesh;     // shape of the displayed bus
    host::Ref<host::MeshRenderer> busRenderer;  // paint of the displayed bus
    std::vector<std::string> meshVariation;     // [0] DEF, [1] SHD
    std::vector<host::MaterialRef> busMaterial; // one paint per bus: the number of buses
    std::vector<host::Ref<host::GameObject>> parapapLock;  // per horn tune: the number of tunes
    host::Ref<host::Text> coinLabel;
    host::Ref<host::GameObject> coinIcon;  // the balance's coin, where coins paid in fly to
    host::Ref<host::Text> strLabel, spdLabel, brkLabel, hndLabel;
    host::Ref<host::Text> strUpdateLabel, spdUpdateLabel, brkUpdateLabel, hndUpdateLabel;
    host::Ref<host::Text> upgradeDescription;
    host::Ref<host::Text> parapapID;
    host::Ref<host::Text> shdLabel;
    host::Ref<host::GameObject> shdButton;
    host::Ref<host::GameObject> shdLockedGO;
    host::Ref<host::GameObject> shdBuyConfirmation;
    host::Ref<host::GameObject> newBus;
    host::Ref<host::GameObject> parapapConfirm;
    host::Ref<host::GameObject> strMax, spdMax, brkMax, hndMax;
    host::Ref<host::GameObject> strPrice, spdPrice, brkPrice, hndPrice;
    host::Ref<host::GameObject> lockedGO;
    host::Ref<host::GameObject> buyConfirmation;
    host::Ref<host::GameObject> upgradeConfirmation;
    host::Ref<host::Image> strImage, spdImage, hndImage, brkImage;
    host::Ref<host::Image> parapapCheckmark;
    host::Ref<host::Button> nextBtn, prevBtn;
    host::Ref<host::Button> quitBtn;
    int currentMesh = 0;
    int currentBus = 0;
    int activeParapap = 0;
    host::Ref<host::Text> upgradePrice, beforeValue, afterValue;
    host::Ref<host::Text> highscore, highscoreTimer, highscoreTwo;
    int activeStats = 0;
    std::array<std::string, 4> busStatsString{"[Fuel Tank]", "[Top Speed]", "[Handling]", "[Brake]"};
    std::array<std::string, 4> busStatStringInd{"[Tangki]", "[Kecepatan]", "[Kendali]", "[Rem]"};
    std::string socialPage;  // the maker's social page (data/garage.json)

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // ---- carousel, purchases, coins, mode and stage
    void PrevBus();
    void NextBus();
    void BuyBus();
    void SetMode(int i);
    void SetLocation(int i);
    void UseCoin(int value);
    void GetCoin(int value);
    // A reward that also stores a preference marker (MemoryManager::PayReward): plays
    // "GetCoin" and refreshes the balance when it is paid. False when nothing was paid.
    bool GetReward(const std::string& event, int value, const std::function<void(host::PrefStore&)>& marks);
    void GoToFacebook();

    // ---- upgrades
    void CheckUpgrade(int i);
    void Upgrade();
    void UpdateStr();
    void UpdateSpd();
    void UpdateHnd();
    void UpdateBrk();
    void UpdateBusStat();
    void UpdateUpgradePrice();

    // ---- bodies and horn tunes
    void ToggleBody();
    void BuySHD();
    void UpdateParapapLock();
    void UpdateParapapLock(int id, bool b);
    void ShowParapapConfirm(int id);
    void ListenToParapap();
    void BuyParapap();
    void ChooseParapap(int id);

    // The displayed bus's level of stat 0..3 (0 when the record has no entry for it).
    int Level(int stat) const;
    int BusCount() const { return static_cast<int>(busMaterial.size()); }

    // Number formats of the screen: the general format of stat values (shortest plain
    // decimal, "2.3", "80") and "N0" of prices (a comma between thousands, "10,000").
    static std::string General(float v);
    static std::string N0(int v);

    static void ResetStatics();

private:
    void UpdateArrow();
    void ShowBus();
    void UpdateBus();
    void UpdateCoin();
    void UpgradeStats(int i);
    // One level more of `stat`, paid for, and the screen refreshed.
    void BuyLevel(int stat);
    void UpdateStatPrice(int stat);
    bool ShdUnlocked(int bus) const;
    bool ParapapUnlocked(int id) const;
    // A purchase's sparkles on what was bought (drawing only).
    static void Celebrate(host::GameObject* item, glm::vec3 lift = glm::vec3(0.0f));
    void PlaceCheckmark(int id);
    void PlayParapap(int id) const;
};
