/*
 * Runs the menu's shop: the bus carousel, bus and body purchases, upgrades, horn tunes and the
 * coin counter. Ownership and upgrade levels live in the save record, while the current choices
 * (bus, body, tune, mode, stage) are kept as preferences. A purchase checks ownership or level,
 * then the balance, changes the record, takes the coins through UseCoin and refreshes the widgets
 * concerned. currentBus, currentMesh, activeStats and activeParapap carry the selection from one
 * click to the next, so a confirmation acts on what was last picked.
 */
#include "progress/UIMenuManager.h"

#include "driving/AndroidBackButtonHandler.h"
#include "driving/BalancingLibrary.h"
#include "host/Audio.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "host/Ui.h"
#include "host/WebAddress.h"
#include "progress/NotEnoughNotice.h"
#include "services/AccessibilityOptions.h"
#include "services/MemoryManager.h"
#include "services/save/SaveLoad.h"

#include <algorithm>
#include <charconv>

host::Ref<UIMenuManager> UIMenuManager::Instance;
const host::StaticReset kStatics("UIMenuManager", &UIMenuManager::ResetStatics);

namespace {
host::PrefStore& Prefs() { return host::Runtime::Current().prefs(); }
// Without a stored choice this is 1, which gives the Indonesian upgrade text; 0 gives English.
int Language() { return Prefs().GetInt("Localization", 1); }
void Show(const host::Ref<host::GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}
void SetText(const host::Ref<host::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
int Balance() { return MemoryManager::Instance ? MemoryManager::Instance->Coin() : 0; }
// the sparkles of a bought bus stand round its middle, half its height up
constexpr glm::vec3 kBusMiddle{0.0f, 3.3f, 0.0f};

// One of the record's ownership lists that older save files may lack, or null.
using OwnedList = std::optional<GrowableList<bool>> GameData::*;
// The pointer leads into the record itself, so a write through it changes the saved ownership.
// Callers must handle null, which means no record is loaded or the record has no such list.
GrowableList<bool>* List(OwnedList member) {
    if (!SaveLoad::data) return nullptr;
    std::optional<GrowableList<bool>>& list = (*SaveLoad::data).*member;
    return list ? &*list : nullptr;
}
// A missing list or an id outside it counts as not owned.
bool Owned(OwnedList member, int id) {
    const GrowableList<bool>* list = List(member);
    return list && list->InRange(id) && (*list)[static_cast<size_t>(id)];
}
}  // namespace

void UIMenuManager::Awake() { Instance = this; }

void UIMenuManager::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void UIMenuManager::ResetStatics() { Instance = nullptr; }

// ---------------------------------------------------------------- screen start

void UIMenuManager::Start() {
    host::PrefStore& prefs = Prefs();
    MemoryManager* memory = MemoryManager::Instance;
    if (memory) memory->PayStartCredit();  // once per installation; loads the record first
    currentBus = MemoryManager::ChosenBus();
    // ToggleBody stores a body even when it is only being tried on. Going back to body 0 here,
    // before UpdateBus reads the preference, keeps an unowned body from returning with the next
    // menu.
    if (!ShdUnlocked(currentBus)) prefs.SetInt("BusBody", 0);
    UpdateArrow();
    UpdateBus();
    UpdateCoin();
    UpdateParapapLock();
    SetText(highscore, std::to_string(prefs.GetInt("Highscore", 0)));
    SetText(highscoreTimer, std::to_string(prefs.GetInt("HighscoreRush", 0)));
    SetText(highscoreTwo, std::to_string(prefs.GetInt("HighscoreTwo", 0)));
    if (!prefs.HasKey("BusV1.2.3")) Show(newBus, true);
}

// ---------------------------------------------------------------- carousel

void UIMenuManager::PrevBus() {
    // The inner max keeps the upper bound at 0 when there are no buses, since std::clamp needs a
    // range that is not reversed. The shown bus is stored whether it is owned or not.
    currentBus = std::clamp(currentBus - 1, 0, std::max(BusCount() - 1, 0));
    UpdateArrow();
    UpdateBus();
    Prefs().SetInt("Bus", currentBus);
}

void UIMenuManager::NextBus() {
    currentBus = std::clamp(currentBus + 1, 0, std::max(BusCount() - 1, 0));
    UpdateArrow();
    UpdateBus();
    Prefs().SetInt("Bus", currentBus);
}

// Switches off the arrow at each end of the carousel; with a single bus both are off. Reaching the
// last bus also retires the new-bus marker for good, because Start shows it only while the key is
// absent.
void UIMenuManager::UpdateArrow() {
    const bool last = currentBus == BusCount() - 1;
    if (prevBtn) prevBtn->interactable = currentBus != 0;
    if (nextBtn) nextBtn->interactable = !last;
    if (last && !Prefs().HasKey("BusV1.2.3")) {
        Show(newBus, false);
        Prefs().SetInt("BusV1.2.3", 1);
    }
}

void UIMenuManager::ShowBus() {
    if (busRenderer && currentBus >= 0 && currentBus < BusCount())
        busRenderer->sharedMaterial = busMaterial[static_cast<size_t>(currentBus)];
}

// Redraws everything that depends on currentBus. currentMesh has to be set before UpdateBusStat,
// which adds the body's bonus from it.
void UIMenuManager::UpdateBus() {
    ShowBus();
    Show(shdButton, false);
    Show(shdLockedGO, false);
    const bool owned = MemoryManager::Instance && MemoryManager::Instance->IsUnlocked(currentBus);
    // A locked bus is shown with body 0 whatever the preference says, and the preference itself is
    // left alone.
    const int b = owned ? Prefs().GetInt("BusBody", 0) : 0;
    if (bushMesh && b >= 0 && static_cast<size_t>(b) < meshVariation.size())
        bushMesh->mesh = meshVariation[static_cast<size_t>(b)];
    currentMesh = b;
    if (owned) {
        if (b == 1 && !ShdUnlocked(currentBus)) Show(shdLockedGO, true);
        // The label names the body the next click brings, not the one on show.
        SetText(shdLabel, currentMesh == 1 ? "DEF" : "SHD");
        Show(shdButton, true);
        Show(lockedGO, false);
    } else {
        Show(lockedGO, true);
    }
    UpdateBusStat();
    UpdateUpgradePrice();
}

// ---------------------------------------------------------------- coins

void UIMenuManager::UpdateCoin() {
    const int balance = Balance();
    host::Log::Info("update coin " + std::to_string(balance));
    SetText(coinLabel, std::to_string(balance));
    // a balance that has grown since the counter last showed it: the coins fly in
    host::Runtime::Current().ui().feedback.CounterShows(coinLabel.get(), coinIcon.get(), balance,
                                                         AccessibilityOptions::ReduceMotion());
}

void UIMenuManager::Celebrate(host::GameObject* item, glm::vec3 lift) {
    host::Runtime::Current().ui().feedback.Celebrate(item, AccessibilityOptions::ReduceMotion(), lift);
}

// Makes no balance check of its own: the buying methods in this class compare the price with
// Balance() before they call it.
void UIMenuManager::UseCoin(int value) {
    host::Audio::Play("UseCoin");
    if (MemoryManager::Instance) MemoryManager::Instance->UseMoney(value);
    UpdateCoin();
}

void UIMenuManager::GetCoin(int value) {
    host::Audio::Play("GetCoin");
    if (MemoryManager::Instance) MemoryManager::Instance->GetMoney(value);
    UpdateCoin();
}

bool UIMenuManager::GetReward(const std::string& event, int value,
                              const std::function<void(host::PrefStore&)>& marks) {
    // The sound and the counter follow only a payment that PayReward confirms, so a refused reward
    // leaves no trace on screen and the caller gets false.
    if (!MemoryManager::Instance || !MemoryManager::Instance->PayReward(event, value, marks)) return false;
    host::Audio::Play("GetCoin");
    UpdateCoin();
    return true;
}

// Sells the bus on show. An owned bus just has its lock and dialog closed without a charge, so a
// second confirmation costs nothing. A refusal returns early and leaves the dialog open.
void UIMenuManager::BuyBus() {
    if (SaveLoad::data && SaveLoad::data->unlocked.InRange(currentBus) &&
        SaveLoad::data->unlocked[static_cast<size_t>(currentBus)]) {
        Show(lockedGO, false);  // owned already: nothing to sell
        Show(buyConfirmation, false);
        AndroidBackButtonHandler::ActionButton = quitBtn;
        return;
    }
    // The range check must pass before the write to the unlocked list below.
    if (Balance() < kBusPrice || !SaveLoad::data || !SaveLoad::data->unlocked.InRange(currentBus)) {
        NotEnoughNotice::Tell(kBusPrice);
        return;
    }
    host::Audio::Play("BusBuy");
    SaveLoad::data->unlocked[static_cast<size_t>(currentBus)] = true;
    if (bushMesh) Celebrate(bushMesh->gameObject(), kBusMiddle);
    Show(lockedGO, false);
    Show(buyConfirmation, false);
    UseCoin(kBusPrice);
    AndroidBackButtonHandler::ActionButton = quitBtn;
    Show(shdButton, true);
    SetText(shdLabel, "SHD");
    // UpdateBus already showed the locked bus with body 0, so storing 0 brings the preference into
    // line with the mesh, and "SHD" is the matching label.
    Prefs().SetInt("BusBody", 0);
}

// ---------------------------------------------------------------- mode, stage, social page

void UIMenuManager::SetMode(int i) { Prefs().SetInt("Mode", i); }

void UIMenuManager::SetLocation(int i) { Prefs().SetInt("StageID", i); }

void UIMenuManager::GoToFacebook() { host::Application::OpenURL(socialPage); }

// ---------------------------------------------------------------- upgrades

int UIMenuManager::Level(int stat) const {
    // Without a record, or for a bus it does not cover, the level reads as 0.
    if (!SaveLoad::data || !SaveLoad::data->busStats.InRange(currentBus)) return 0;
    const BusUpgrade& u = SaveLoad::data->busStats[static_cast<size_t>(currentBus)];
    // The order strength of these numbers matters: 0 str, 1 spd, 2 hnd, 3 brk is also the order of
    // the widget arrays in UpdateStatPrice and of the level pointers in BuyLevel, so they must
    // change together.
    switch (stat) {
        case 0: return u.str;
        case 1: return u.spd;
        case 2: return u.hnd;
        case 3: return u.brk;
        default: return 0;
    }
}

// to_chars gives the shortest text that reads back as the same float, such as "4" or "3.5". It
// writes no terminating zero, so the string is built up to r.ptr.
std::string UIMenuManager::General(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Puts a comma wherever the digits left are a multiple of three: 1234567 has 6 left at i = 1 and 3
// left at i = 4, giving "1,234,567".
std::string UIMenuManager::N0(int v) {
    const bool negative = v < 0;
    std::string digits = std::to_string(v);
    // Dropping the sign from the text instead of negating the number also works for the smallest
    // int, which has no positive counterpart.
    if (negative) digits.erase(0, 1);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void UIMenuManager::UpdateBusStat() {
    const BalancingLibrary* lib = BalancingLibrary::Instance;
    if (!lib) return;
    // Body 1 adds one point to the first stat only. The bonus is display arithmetic here and is
    // not written to the stored level.
    const float body = currentMesh == 1 ? 1.0f : 0.0f;
    SetText(strLabel, General(lib->ValueAt(0, Level(0)) + body));
    SetText(spdLabel, General(lib->ValueAt(1, Level(1))));
    SetText(hndLabel, General(lib->ValueAt(2, Level(2))));
    SetText(brkLabel, General(lib->ValueAt(3, Level(3))));
}

// Expects stat in 0 … 3, as it indexes the arrays directly. The cost table holds the price of the
// step up from each level, so its size is also the top level. With five prices, level 2 shows
// cost[2] and a bar of 2/5 = 0.4, while level 5 shows the maximum marker instead of a price.
void UIMenuManager::UpdateStatPrice(int stat) {
    const BalancingLibrary* lib = BalancingLibrary::Instance;
    if (!lib) return;
    const host::Ref<host::Text>* label[] = {&strUpdateLabel, &spdUpdateLabel, &hndUpdateLabel, &brkUpdateLabel};
    const host::Ref<host::GameObject>* max[] = {&strMax, &spdMax, &hndMax, &brkMax};
    const host::Ref<host::GameObject>* price[] = {&strPrice, &spdPrice, &hndPrice, &brkPrice};
    const host::Ref<host::Image>* bar[] = {&strImage, &spdImage, &hndImage, &brkImage};
    const std::vector<int>& cost = lib->CostTable(stat);
    const int level = Level(stat);
    if (level < static_cast<int>(cost.size())) {
        Show(*max[stat], false);
        Show(*price[stat], true);
        SetText(*label[stat], std::to_string(cost[static_cast<size_t>(std::max(level, 0))]));
    } else {
        Show(*max[stat], true);
        Show(*price[stat], false);
    }
    // An empty table counts as fully upgraded, which also avoids a division by zero.
    if (host::Image* img = bar[stat]->get())
        img->fillAmount = cost.empty() ? 1.0f : static_cast<float>(level) / static_cast<float>(cost.size());
}

void UIMenuManager::UpdateUpgradePrice() {
    for (int stat = 0; stat < 4; ++stat) UpdateStatPrice(stat);
}

void UIMenuManager::CheckUpgrade(int i) {
    // Remembered even if no dialog opens, because Upgrade reads it when the player confirms.
    activeStats = i;
    const BalancingLibrary* lib = BalancingLibrary::Instance;
    if (lib && i >= 0 && i < 4 && !lib->IsMaxLevel(i, Level(i))) UpgradeStats(i);
}

// Fills the confirmation and buys nothing. It relies on CheckUpgrade having established that the
// library exists, that i is 0 … 3 and that the level is below the maximum; otherwise the price and
// the next value would be looked up past their range.
void UIMenuManager::UpgradeStats(int i) {
    const BalancingLibrary* lib = BalancingLibrary::Instance;
    Show(upgradeConfirmation, true);
    const int level = std::max(Level(i), 0);
    const int price = lib->CostTable(i)[static_cast<size_t>(level)];
    // Added to both values, so the "before" figure equals the one UpdateBusStat shows and the
    // difference is the upgrade alone.
    const float body = i == 0 && currentMesh == 1 ? 1.0f : 0.0f;
    SetText(beforeValue, General(lib->ValueAt(i, level) + body));
    SetText(afterValue, General(lib->ValueAt(i, level + 1) + body));
    SetText(upgradeDescription, Language() != 0 ? "Tingkatkan " + busStatStringInd[static_cast<size_t>(i)] + " bus ini"
                                                : "Upgrade this bus " + busStatsString[static_cast<size_t>(i)]);
    SetText(upgradePrice, N0(price));
}

void UIMenuManager::Upgrade() {
    switch (activeStats) {
        case 0: UpdateStr(); break;
        case 1: UpdateSpd(); break;
        case 2: UpdateHnd(); break;
        case 3: UpdateBrk(); break;
        default: break;
    }
}

void UIMenuManager::UpdateStr() { BuyLevel(0); }
void UIMenuManager::UpdateSpd() { BuyLevel(1); }
void UIMenuManager::UpdateHnd() { BuyLevel(2); }
void UIMenuManager::UpdateBrk() { BuyLevel(3); }

// Checks record, level and balance itself and does not rely on the dialog, so a confirmation at
// the top level changes nothing. The price is the one for the level held now, so it must be read
// before the increment.
void UIMenuManager::BuyLevel(int stat) {
    const BalancingLibrary* lib = BalancingLibrary::Instance;
    if (!lib || !SaveLoad::data || !SaveLoad::data->busStats.InRange(currentBus)) return;
    const int level = Level(stat);
    if (lib->IsMaxLevel(stat, level)) return;
    const int price = lib->CostTable(stat)[static_cast<size_t>(std::max(level, 0))];
    if (price > Balance()) {
        NotEnoughNotice::Tell(price);
        return;
    }
    host::Audio::Play("Upgrade");
    // A reference, so that the increment below reaches the record and not a copy.
    BusUpgrade& u = SaveLoad::data->busStats[static_cast<size_t>(currentBus)];
    int32_t* levels[] = {&u.str, &u.spd, &u.hnd, &u.brk};
    *levels[stat] += 1;
    UseCoin(price);
    const host::Ref<host::Image>* bar[] = {&strImage, &spdImage, &hndImage, &brkImage};
    if (host::Image* img = bar[stat]->get()) Celebrate(img->gameObject());
    // Both refreshes read the level back from the record and therefore come after the increment.
    UpdateStatPrice(stat);
    UpdateBusStat();
    AndroidBackButtonHandler::ActionButton = quitBtn;
    Show(upgradeConfirmation, false);
}

// ---------------------------------------------------------------- bodies

bool UIMenuManager::ShdUnlocked(int bus) const { return MemoryManager::ShdOwned(bus); }

// Steps to the next body and wraps round: with two meshes, 0 becomes 1 and 1 becomes 0. The bus
// wears the body even when it is not owned, with the lock shown over it as an offer to buy.
void UIMenuManager::ToggleBody() {
    // At least 1, so the remainder below never divides by zero when no meshes are set.
    const int bodies = std::max(static_cast<int>(meshVariation.size()), 1);
    const int next = (Prefs().GetInt("BusBody", 0) + 1) % bodies;
    if (bushMesh && static_cast<size_t>(next) < meshVariation.size())
        bushMesh->mesh = meshVariation[static_cast<size_t>(next)];
    currentMesh = next;
    Prefs().SetInt("BusBody", next);
    SetText(shdLabel, next == 1 ? "DEF" : "SHD");
    UpdateBusStat();
    Show(shdLockedGO, next != 0 && !ShdUnlocked(currentBus));
}

// Follows the same course as BuyBus, but on a list that the record may lack. The body preference
// is not touched, so a body tried on through ToggleBody stays on once it is paid for.
void UIMenuManager::BuySHD() {
    if (ShdUnlocked(currentBus)) {
        Show(shdLockedGO, false);  // owned already: nothing to sell
        Show(shdBuyConfirmation, false);
        AndroidBackButtonHandler::ActionButton = quitBtn;
        return;
    }
    GrowableList<bool>* list = List(&GameData::shdUnlocked);
    if (Balance() < kShdPrice || !list || !list->InRange(currentBus)) {
        NotEnoughNotice::Tell(kShdPrice);
        return;
    }
    host::Audio::Play("BusBuy");
    (*list)[static_cast<size_t>(currentBus)] = true;
    if (bushMesh) Celebrate(bushMesh->gameObject(), kBusMiddle);
    Show(shdLockedGO, false);
    Show(shdBuyConfirmation, false);
    UseCoin(kShdPrice);
    AndroidBackButtonHandler::ActionButton = quitBtn;
}

// ---------------------------------------------------------------- horn tunes

bool UIMenuManager::ParapapUnlocked(int id) const { return Owned(&GameData::klaksonUnlocked, id); }

// Moves the single checkmark under the entry that holds the tune's lock icon, so the entry marked
// before loses it without a further step. An id without an icon leaves the mark where it is.
void UIMenuManager::PlaceCheckmark(int id) {
    host::Image* mark = parapapCheckmark.get();
    if (!mark || id < 0 || static_cast<size_t>(id) >= parapapLock.size() || !parapapLock[static_cast<size_t>(id)])
        return;
    host::GameObject* entry = parapapLock[static_cast<size_t>(id)]->parent();
    if (!entry) return;
    mark->gameObject()->SetParent(entry);
    // The position is relative to the new parent and is zeroed so that no offset from the old
    // place remains.
    if (auto* r = mark->GetComponent<host::RectTransform>()) r->anchoredPosition = glm::vec2(0.0f);
}

void UIMenuManager::UpdateParapapLock() {
    const int i = Prefs().GetInt("ParapapID", 0);
    // A stored tune that is not owned puts the mark on tune 0; the preference is not rewritten.
    PlaceCheckmark(ParapapUnlocked(i) ? i : 0);
    const GrowableList<bool>* list = List(&GameData::klaksonUnlocked);
    if (!list) return;
    for (int j = 0; j < list->Count(); ++j) UpdateParapapLock(j, !ParapapUnlocked(j));
}

void UIMenuManager::UpdateParapapLock(int id, bool b) {
    // The record's list may be longer than the row of icons, so ids without an icon are skipped.
    if (id >= 0 && static_cast<size_t>(id) < parapapLock.size()) Show(parapapLock[static_cast<size_t>(id)], b);
}

void UIMenuManager::ShowParapapConfirm(int id) {
    // Kept for ListenToParapap and BuyParapap, which act on it later. Ids count from 0 but the
    // player sees them from 1, so id 0 reads "#1".
    activeParapap = id;
    SetText(parapapID, "#" + std::to_string(id + 1));
}

void UIMenuManager::PlayParapap(int id) const {
    // Stopping the category first keeps a tune still sounding from overlapping the new one. Sound
    // names count from 1 as well: id 0 plays "Par_1".
    host::Audio::StopCategory("Parapap");
    host::Audio::Play("Par_" + std::to_string(id + 1));
}

void UIMenuManager::ListenToParapap() { PlayParapap(activeParapap); }

// Buys the tune picked in ShowParapapConfirm and selects it straight away. The ownership flag has
// to be set before ChooseParapap, which ignores a tune that is not owned.
void UIMenuManager::BuyParapap() {
    if (ParapapUnlocked(activeParapap)) {
        UpdateParapapLock(activeParapap, false);  // owned already: nothing to sell
        Show(parapapConfirm, false);
        AndroidBackButtonHandler::ActionButton = quitBtn;
        return;
    }
    GrowableList<bool>* list = List(&GameData::klaksonUnlocked);
    if (Balance() < kParapapPrice || !list || !list->InRange(activeParapap)) {
        NotEnoughNotice::Tell(kParapapPrice);
        return;
    }
    (*list)[static_cast<size_t>(activeParapap)] = true;
    UseCoin(kParapapPrice);
    if (static_cast<size_t>(activeParapap) < parapapLock.size() && parapapLock[static_cast<size_t>(activeParapap)])
        Celebrate(parapapLock[static_cast<size_t>(activeParapap)]->parent());
    UpdateParapapLock(activeParapap, false);
    Show(parapapConfirm, false);
    ChooseParapap(activeParapap);
    AndroidBackButtonHandler::ActionButton = quitBtn;
}

// Stores the choice, moves the mark and plays the tune as confirmation.
void UIMenuManager::ChooseParapap(int id) {
    if (!ParapapUnlocked(id)) return;  // only a tune the player owns is chosen
    Prefs().SetInt("ParapapID", id);
    PlaceCheckmark(id);
    PlayParapap(id);
}
