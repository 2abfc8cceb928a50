/*
 * Shows the shelf's replays as rows of text and hands the chosen file to the watch callback.
 * Refresh reads the shelf anew and rebuilds shown_ together with the rows, so the row index that
 * Play receives finds the file the player sees. Status keeps its message in both languages, which
 * lets a language change redraw the same message through Refresh. The ghost switch lives in the
 * preference store alone and its label is derived from there each time.
 */
#include "replay/ReplayListPanel.h"

#include "driving/RunRules.h"
#include "host/Files.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "replay/ReplayShelf.h"
#include "services/LocalizationManager.h"

#include <chrono>
#include <cstdio>
#include <ctime>

std::function<bool(const std::filesystem::path&, std::string*)> ReplayListPanel::watch;
const host::StaticReset kStatics("ReplayListPanel", &ReplayListPanel::ResetStatics);

void ReplayListPanel::ResetStatics() { watch = nullptr; }

namespace {

const char* StageName(int stage, bool indonesian) {
    static const char* en[] = {"Coast", "Village", "Toll road", "City"};
    static const char* id[] = {"Pantai", "Desa", "Tol", "Kota"};
    // A stage outside 0 to 3 is named like stage 0 instead of reading past the table.
    return (indonesian ? id : en)[stage < 0 || stage > 3 ? 0 : stage];
}

// "1,199"
std::string Thousands(int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits is left: in "1199" at i = 1 three
        // remain, giving "1,199".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

std::string Row(const replay::ShelfEntry& e, bool indonesian) {
    std::string when;
    if (e.best) {
        when = indonesian ? "TERBAIK" : "BEST";
    } else {
        // The clock is in milliseconds, time_t here in seconds.
        const std::time_t t = static_cast<std::time_t>(e.clockMs / 1000);
        std::tm tm{};
        gmtime_r(&t, &tm);  // the clock a replay keeps is the game's local clock
        char buf[32];
        std::strftime(buf, sizeof buf, "%d.%m. %H:%M", &tm);
        when = buf;
    }
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.0f s", static_cast<double>(e.seconds));
    return when + "   " + ModeCaption(static_cast<eGameMode>(e.mode), indonesian) + " - " + StageName(e.stage, indonesian) + "   " +
           Thousands(e.totalScore) + "   " + seconds;
}

}  // namespace

void ReplayListPanel::OnEnable() {
    // Registered under this, the key OnDisable removes it by. A closed panel skips the work, since
    // Open refreshes anyway.
    LocalizationManager::onLocalizationChanged.Add(this, [this](int) {
        if (panel && panel->activeSelf()) Refresh();
    });
}

void ReplayListPanel::OnDisable() { LocalizationManager::onLocalizationChanged.Remove(this); }

void ReplayListPanel::Open() {
    // An empty status makes Refresh show its default hint rather than the message left from the
    // last visit.
    statusEn_.clear(), statusId_.clear();
    if (panel) panel->SetActive(true);
    Refresh();
}

void ReplayListPanel::Close() {
    if (panel) panel->SetActive(false);
}

void ReplayListPanel::Status(const std::string& english, const std::string& indonesian) {
    statusEn_ = english, statusId_ = indonesian;
    if (statusLabel) statusLabel->text = LocalizationManager::Localization() != 0 ? indonesian : english;
}

void ReplayListPanel::ToggleGhost() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    // A missing key counts as on, so the first press on a fresh store writes 0.
    prefs.SetInt(kGhostKey, prefs.GetInt(kGhostKey, 1) != 0 ? 0 : 1);
    ShowGhostState();
}

void ReplayListPanel::ShowGhostState() {
    if (!ghostLabel) return;
    const bool on = host::Runtime::Current().prefs().GetInt(kGhostKey, 1) != 0;
    const bool indonesian = LocalizationManager::Localization() != 0;
    ghostLabel->text = indonesian ? (on ? "BAYANGAN: NYALA" : "BAYANGAN: MATI") : (on ? "GHOST: ON" : "GHOST: OFF");
}

void ReplayListPanel::Refresh() {
    ShowGhostState();
    const bool indonesian = LocalizationManager::Localization() != 0;
    const auto entries = replay::ReplayShelf(host::Runtime::Current().data().path()).List();
    shown_.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool has = i < entries.size();
        // Pushed even when the row's widget is missing, so that shown_[i] stays the file of row i.
        // Entries beyond the last row are not listed.
        if (has) shown_.push_back(entries[i].path);
        if (rows[i]) rows[i]->gameObject()->SetActive(has);
        if (has && i < rowLabels.size() && rowLabels[i]) rowLabels[i]->text = Row(entries[i], indonesian);
    }
    if (entries.empty())
        Status("No replays yet: every run you play is kept here.",
               "Belum ada tayangan ulang: setiap permainan disimpan di sini.");
    else if (statusEn_.empty())
        Status("Choose a run to watch it.", "Pilih permainan untuk ditonton.");
    else
        Status(statusEn_, statusId_);
}

void ReplayListPanel::Play(int row) {
    if (row < 0 || static_cast<size_t>(row) >= shown_.size()) return;
    // Checked at the press, not when the list is built: without a callback the list still shows,
    // and a press only explains itself.
    if (!watch) {
        Status("Replays are watched in the desktop game.", "Tayangan ulang ditonton di game desktop.");
        return;
    }
    std::string error;
    // The reason in error goes into both texts as it is, untranslated.
    if (!watch(shown_[static_cast<size_t>(row)], &error)) {
        Status("This replay cannot be played: " + error, "Tayangan ini tidak dapat diputar: " + error);
        return;
    }
    Status("The replay opens in its own window.", "Tayangan ulang dibuka di jendelanya sendiri.");
}
