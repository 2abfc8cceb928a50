/*
 * Shows one mode's leaderboard at a time and fills it when the client's reply arrives. Awake hooks
 * Open into the client; Open and the mode choice both go through ShowMode, which blanks the screen
 * and sends a numbered request. Fill accepts only the reply to the latest request and keeps its
 * entries, which decide the WATCH buttons and what Watch hands on.
 */
#include "services/LeaderboardScreen.h"

#include "driving/RunRules.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/GameServices.h"

namespace {

host::PlayGamesClient& Client() { return host::Runtime::Current().playGames(); }
bool Indonesian() { return host::Runtime::Current().prefs().GetInt("Localization", 1) != 0; }

// "Best scores: FUEL", "Skor terbaik: 2 ARAH": the mode named as on the garage's buttons
std::string Title(int mode) {
    const bool indonesian = Indonesian();
    return std::string(indonesian ? "Skor terbaik: " : "Best scores: ") + ModeCaption(static_cast<eGameMode>(mode), indonesian);
}

// Puts a comma wherever a multiple of three digits remains: 1234567 has 6 left at index 1 and 3
// left at index 4, giving "1,234,567". The sign is added last so that it is not counted as a
// digit.
std::string Thousands(int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (v < 0 ? "-" : "") + out;
}

}  // namespace

const char* LeaderboardScreen::Board(int m) {
    // Any value other than 1 or 2 gets the one-way board.
    return m == 1 ? GPGSIds::leaderboard_rush_hour_2 : m == 2 ? GPGSIds::leaderboard_two_way_2 : GPGSIds::leaderboard_one_way_2;
}

std::string LeaderboardScreen::RowText(const host::LeaderboardEntry& e) {
    return std::to_string(e.rank) + ".  " + e.name + "  " + Thousands(e.score);
}

// The newest screen answers the client's hook; an older one going away leaves it alone.
LeaderboardScreen* LeaderboardScreen::current_ = nullptr;
const host::StaticReset kStatics("LeaderboardScreen", &LeaderboardScreen::ResetStatics);

void LeaderboardScreen::Awake() {
    current_ = this;
    Client().showLeaderboards = [self = host::Ref<LeaderboardScreen>(this)] {
        if (self) self->Open();
    };
}

void LeaderboardScreen::OnDestroy() {
    if (current_ != this) return;
    current_ = nullptr;
    // The runtime may already be gone at this point, hence the lookup that can return none.
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) rt->playGames().showLeaderboards = nullptr;
}

void LeaderboardScreen::Open() {
    if (panel) panel->SetActive(true);
    ShowMode(mode);
}

void LeaderboardScreen::Close() {
    // Makes a reply still under way out of date, so it does not fill the closed screen.
    ++request_;
    if (panel) panel->SetActive(false);
}

void LeaderboardScreen::ShowMode(int m) {
    // An unknown mode falls back to 0, so the title and the board always agree.
    mode = m < 0 || m > 2 ? 0 : m;
    if (titleLabel) titleLabel->text = Title(mode);
    if (statusLabel) statusLabel->text = Indonesian() ? "Memuat..." : "Loading...";
    for (auto& r : rows)
        if (r) r->text.clear();
    // Emptied before the buttons are updated, which hides them all while the new page loads.
    entries_.clear();
    ShowWatchButtons();
    if (playerLabel) playerLabel->text.clear();
    // Opening the screen may send request 1 and a quick change of mode request 2; when reply 1
    // then arrives, request_ is 2 and the reply is dropped.
    const uint64_t request = ++request_;
    Client().LoadScores(Board(mode), kRows, [self = host::Ref<LeaderboardScreen>(this), request](const host::LeaderboardPage& page) {
        if (self && self->request_ == request) self->Fill(page);
    });
}

void LeaderboardScreen::Fill(const host::LeaderboardPage& page) {
    // On failure only the status line changes; ShowMode has already cleared the rows and the
    // player's line.
    if (!page.ok) {
        if (statusLabel)
            statusLabel->text = std::string(Indonesian() ? "Papan skor tidak tersedia: " : "The leaderboard is not available: ") +
                                page.error;
        return;
    }
    if (statusLabel)
        statusLabel->text = page.entries.empty() ? (Indonesian() ? "Belum ada skor" : "No scores yet") : "";
    // Rows beyond the end of a short page are blanked.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]) rows[i]->text = i < page.entries.size() ? RowText(page.entries[i]) : "";
    // Must come before ShowWatchButtons, which reads entries_.
    entries_ = page.entries;
    ShowWatchButtons();
    if (playerLabel)
        playerLabel->text = page.player ? std::string(Indonesian() ? "Peringkat Anda: " : "Your place: ") + RowText(*page.player)
                                        : (Indonesian() ? "Anda belum punya skor di sini" : "You have no score here yet");
}

void LeaderboardScreen::ShowWatchButtons() {
    for (size_t i = 0; i < watchButtons.size(); ++i)
        if (watchButtons[i])
            watchButtons[i]->gameObject()->SetActive(watch && i < entries_.size() && !entries_[i].replay.empty());
}

void LeaderboardScreen::Watch(int row) {
    // Checks the same conditions as the buttons' visibility, since a call can name a row that has
    // no entry or no replay.
    if (row < 0 || static_cast<size_t>(row) >= entries_.size() || entries_[static_cast<size_t>(row)].replay.empty() ||
        !watch)
        return;
    watch(entries_[static_cast<size_t>(row)]);
}

void LeaderboardScreen::Status(const std::string& english, const std::string& indonesian) {
    if (statusLabel) statusLabel->text = Indonesian() ? indonesian : english;
}
