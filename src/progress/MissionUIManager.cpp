/*
 * Keeps the menu's mission panel current for as long as it is enabled. OnEnable fills it at once,
 * then starts two timers and a language listener, which OnDisable takes down again. The countdown
 * depends on the clock alone, while the other fields are read from the mission manager on each
 * refresh.
 */
#include "progress/MissionUIManager.h"

#include "host/DateTime.h"
#include "progress/MissionManager.h"
#include "services/LocalizationManager.h"

#include <algorithm>
#include <cstdio>

void MissionUIManager::OnEnable() {
    // both at once, then every 1 s and every 5 s
    CalculateTime();
    UpdateProgress();
    InvokeRepeating("CalculateTime", 1.0f, 1.0f, [this] { CalculateTime(); });
    InvokeRepeating("UpdateProgress", 5.0f, 5.0f, [this] { UpdateProgress(); });
    LocalizationManager::onLocalizationChanged.Add(this, [this](int) { UpdateProgress(); });
}

void MissionUIManager::OnDisable() {
    CancelInvoke("CalculateTime");
    CancelInvoke("UpdateProgress");  // shown again, the panel starts both afresh
    LocalizationManager::onLocalizationChanged.Remove(this);
}

// Splits with remainders: 3725 gives 1 h, 2 min and 5 s, so "01:02:05". A negative span counts as
// 0.
std::string MissionUIManager::CountdownText(long long seconds) {
    if (seconds < 0) seconds = 0;
    const long long h = std::clamp((seconds / 3600) % 24, 0LL, 23LL);
    const long long m = std::clamp((seconds / 60) % 60, 0LL, 59LL);
    const long long s = std::clamp(seconds % 60, 0LL, 59LL);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", h, m, s);
    return buf;
}

void MissionUIManager::CalculateTime() {
    if (countDown) countDown->text = CountdownText(oneDay - host::LocalTime::Now().SecondsOfDay());
}

void MissionUIManager::UpdateProgress() {
    // Asked again on each refresh until a manager exists, then kept; until then the texts stay as
    // they are.
    if (!mission) mission = MissionManager::Today();
    const MissionManager* m = mission.get();
    if (!m) return;
    if (target) target->text = MissionManager::General(m->target);
    if (progress) progress->text = m->ProgressText();
    if (type) type->text = m->Sentence(LocalizationManager::Localization());
    if (prize) prize->text = std::to_string(m->prize);
    if (complete) complete->SetActive(m->isComplete);
}
