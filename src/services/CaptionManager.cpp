/*
 * Turns game events and a few polled values into captions that expire on their own. The event
 * handlers and the checks in Update all go through Show, which puts an entry with its expiry time
 * into shown_; Layout then copies shown_ onto the slots, entry i to slot i. An entry holds both
 * languages, so its text is chosen when it is drawn. Listeners are added on enable and removed on
 * disable, keyed by this object.
 */
#include "services/CaptionManager.h"

#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/UIManager.h"
#include "host/Runtime.h"
#include "services/AccessibilityOptions.h"
#include "services/AdMobController.h"
#include "services/LocalizationManager.h"
#include "world/AIController.h"
#include "world/GameManager.h"
#include "world/KidManager.h"
#include "world/SalipManager.h"

#include <algorithm>

void CaptionManager::OnEnable() {
    KidManager::onSpawnGroup.Add(this, [this] { Show("kid", "Kids waiting: sound the horn", "Anak-anak menunggu: bunyikan klakson"); });
    PlayerController::onSuccessParapap.Add(this, [this](float) { Show("horn", "The kids cheer!", "Anak-anak bersorak!"); });
    SalipManager::onOvertake.Add(this, [this](float) { Show("speed", "Close overtake", "Nyalip tipis"); });
    AIController::onHitPlayer.Add(this, [this] { Show("hazard", "Crash!", "Tabrakan!"); });
    AdMobController::rewardAdFinish.Add(this, [this] { Show("video", "Reward received", "Hadiah diterima"); });
}

void CaptionManager::OnDisable() {
    KidManager::onSpawnGroup.Remove(this);
    PlayerController::onSuccessParapap.Remove(this);
    SalipManager::onOvertake.Remove(this);
    AIController::onHitPlayer.Remove(this);
    AdMobController::rewardAdFinish.Remove(this);
}

void CaptionManager::Show(const std::string& icon, const char* english, const char* indonesian) {
    if (!AccessibilityOptions::Captions()) return;
    const double now = host::Time::time();
    // the same caption again only renews its time
    for (Caption& c : shown_)
        if (c.en == english) {
            c.until = now + kShowSeconds;
            Layout();
            return;
        }
    shown_.push_back({icon, english, indonesian, now + kShowSeconds});
    // Beyond the slot count the entries at the front, the first ones added, are dropped: with
    // three slots a fourth caption removes the first and the others move up.
    if (shown_.size() > lines.size()) shown_.erase(shown_.begin(), shown_.end() - static_cast<long>(lines.size()));
    Layout();
}

std::vector<std::string> CaptionManager::Shown() const {
    std::vector<std::string> out;
    for (const Line& l : lines)
        if (l.root && l.root->activeSelf() && l.text) out.push_back(l.text->text);
    return out;
}

void CaptionManager::Update() {
    // what no event says: a crash into the rail (health lost at once), the fuel running
    // low, the rush clock's last seconds
    if (RunState::GameState == eGameState::STATE_PLAYING) {
        if (PlayerController* p = PlayerController::_Instance.get()) {
            const bool fuel = GameManager::MODE == eGameMode::FUEL;
            // lastHealth_ is -1 until the first reading, so that frame cannot look like a crash.
            // Only a drop of 0.5 or more between two readings counts. Fuel mode is left out
            // because health is the fuel level there.
            if (lastHealth_ >= 0.0f && lastHealth_ - p->health >= 0.5f && !fuel)
                Show("hazard", "Crash!", "Tabrakan!");
            lastHealth_ = p->health;
            const float share = p->maxHealth > 0.0f ? p->health / p->maxHealth : 1.0f;
            // Warns once below 0.25 and re-arms only above 0.25 * 1.6 = 0.4, so a level wavering
            // around a quarter does not repeat the caption: 0.24 warns, 0.30 and then 0.24 stay
            // quiet, 0.45 re-arms.
            if (fuel && share < kFuelLow && p->health > 0.0f && !fuelWarned_) {
                fuelWarned_ = true;
                Show("fuel", "Fuel low: pick up a barrel", "Bensin hampir habis: ambil drum");
            } else if (share > kFuelLow * 1.6f) {
                fuelWarned_ = false;
            }
        }
        if (UIManager* ui = UIManager::Instance.get(); ui && GameManager::MODE == eGameMode::RUSH) {
            const float left = ui->TimeLeft();
            if (left <= kClockLast && left > 0.0f && !clockWarned_) {
                clockWarned_ = true;
                Show("clock", "10 seconds left", "Sisa 10 detik");
            } else if (left > kClockLast) {
                clockWarned_ = false;
            }
        }
    }
    const double now = host::Time::time();
    const size_t before = shown_.size();
    // A renewed caption keeps its place but expires later, so the list is not in expiry order and
    // every entry has to be tested.
    std::erase_if(shown_, [&](const Caption& c) { return c.until <= now; });
    // Also runs while captions merely stay up, so a language change reaches the text already on
    // screen.
    if (shown_.size() != before || !shown_.empty()) Layout();
}

void CaptionManager::Layout() {
    const int language = LocalizationManager::Localization();
    for (size_t i = 0; i < lines.size(); ++i) {
        Line& l = lines[i];
        if (!l.root) continue;
        const bool on = i < shown_.size();
        if (l.root->activeSelf() != on) l.root->SetActive(on);
        if (!on) continue;
        const Caption& c = shown_[i];
        if (l.text) l.text->text = language != 0 ? c.id : c.en;
        if (l.icon) l.icon->sprite = c.icon;
    }
}
