/*
 * Lends the in-run labels to the mission manager while the panel is enabled. The panel writes the
 * description itself, at the start and on a language change; the manager writes progress and
 * target until OnDisable takes the labels back.
 */
#include "progress/MissionDashboard.h"

#include "progress/MissionManager.h"
#include "services/LocalizationManager.h"

void MissionDashboard::OnEnable() {
    MissionManager* m = MissionManager::Today();
    if (!m || m->isComplete) {
        gameObject()->SetActive(false);
        return;
    }
    SetText(LocalizationManager::Localization());
    LocalizationManager::onLocalizationChanged.Add(this, [this](int language) { SetText(language); });
    m->progressDashboard = progress;
    m->targetDashboard = target;
    // Adding 0 leaves the progress as it is but makes the manager fill both labels at once.
    MissionManager::Progress(0.0f);
}

void MissionDashboard::OnDisable() {
    LocalizationManager::onLocalizationChanged.Remove(this);
    if (MissionManager* m = MissionManager::Instance.get()) {
        // Only labels that are still this panel's are withdrawn, so another panel registered
        // meanwhile keeps its own.
        if (m->progressDashboard.get() == progress.get()) m->progressDashboard.reset();
        if (m->targetDashboard.get() == target.get()) m->targetDashboard.reset();
    }
}

void MissionDashboard::SetText(int language) {
    if (desc && MissionManager::Instance) desc->text = MissionManager::Instance->ShortTitle(language);
}
