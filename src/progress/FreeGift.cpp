#include "progress/FreeGift.h"

#include "services/LocalizationManager.h"

#include "host/DateTime.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "progress/UIMenuManager.h"

#include <cstdio>

namespace {
constexpr const char* kTick = "CalculateTime";
int Language() { return host::Runtime::Current().prefs().GetInt("Localization", 1) != 0 ? 1 : 0; }
}  // namespace

void FreeGift::Start() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    if (prefs.HasKey(kPrefKey)) {
        if (auto t = host::ParseDateTime(prefs.GetString(kPrefKey, ""))) {
            lastGift = *t;
        } else {
            host::Log::Warning("FreeGift: '" + prefs.GetString(kPrefKey, "") + "' is not a date-time; the gift is due");
        }
    }
    // the button takes taps only while the gift is due, from this very frame on
    ToggleFreeGift(Remaining().count() <= 0);
    started_ = true;
    StartTicking();
}

std::chrono::milliseconds FreeGift::Remaining() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(gift - (host::Runtime::Current().Now() - lastGift));
}

void FreeGift::OnEnable() {
    // On the first enable the stored time is not read yet, and a tick on the default lastGift
    // would unlock the gift, so the first timer is left to Start.
    if (started_) StartTicking();
    // the redeem caption in the new language; a running countdown has no words
    LocalizationManager::onLocalizationChanged.Add(this, [this](int language) {
        if (countDown && giftBtn && giftBtn->interactable) countDown->text = localizedText[language != 0 ? 1 : 0];
    });
}

void FreeGift::OnDisable() {
    host::Runtime::Current().CancelTimer(this, kTick);
    LocalizationManager::onLocalizationChanged.Remove(this);
}

void FreeGift::StartTicking() {
    host::Runtime::Current().AddTimer(this, kTick, 0.0f, 1.0f, [this] { CalculateTime(); });
}

std::string FreeGift::Countdown(std::chrono::milliseconds remaining) {
    const long long s = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    char buf[16];
    // Example: 3725 s gives 01:02:05. Fractions are cut off, so the last 999 ms read 00:00:00.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600 % 24, s / 60 % 60, s % 60);
    return buf;
}

void FreeGift::CalculateTime() {
    const auto remaining = Remaining();
    if (remaining.count() <= 0) {
        if (countDown) countDown->text = localizedText[static_cast<size_t>(Language())];
        ToggleFreeGift(true);
        host::Runtime::Current().CancelTimer(this, kTick);
        return;
    }
    if (giftBtn && giftBtn->interactable) ToggleFreeGift(false);  // resting
    if (countDown) countDown->text = Countdown(remaining);
}

void FreeGift::ToggleFreeGift(bool b) {
    if (giftBtn) giftBtn->interactable = b;
    if (notif) notif->SetActive(b);
    // Switching the animator off can leave the button at a tilted angle, so it is put back to the
    // identity rotation.
    if (!b && giftButton) giftButton->transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (anim) anim->SetEnabled(b);
}

void FreeGift::RedeemGift() {
    // once per rest period, whatever calls this
    if (!started_ || Remaining().count() > 0) return;
    UIMenuManager* menu = UIMenuManager::Instance.get();
    if (!menu) return;
    host::Runtime& rt = host::Runtime::Current();
    const auto now = std::chrono::floor<std::chrono::seconds>(rt.Now());  // as the stored text reads back
    rt.ui().feedback.CoinsFrom(giftButton.get());  // the balance's rise flies in from the gift
    // the coins and the time of the redemption together (MemoryManager's rule)
    if (!menu->GetReward("gift", coinAmount, [&](host::PrefStore& prefs) {
            prefs.SetString(kPrefKey, host::FormatDateTime(now));
        }))
        return;  // not paid: the gift stays due
    lastGift = now;
    ToggleFreeGift(false);
    StartTicking();
    if (bonusCoinAnimation) bonusCoinAnimation->SetActive(true);
}
