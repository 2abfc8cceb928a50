/*
 * Shows the game service's achievements in a panel of text rows. Awake hooks the screen into the
 * client, whose call leads to Open; Open clears the rows and requests the list, and the answer
 * arrives later in Fill. A request counter links the two, so an answer that is no longer wanted is
 * dropped.
 */
#include "services/AchievementScreen.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"

namespace {

host::PlayGamesClient& Client() { return host::Runtime::Current().playGames(); }
// With nothing stored the default of 1 applies, so the texts are Indonesian until a 0 is saved.
bool Indonesian() { return host::Runtime::Current().prefs().GetInt("Localization", 1) != 0; }

struct Name {
    const char* id;
    const char* english;
    const char* indonesian;
};
constexpr Name kNames[] = {
    {"achievement_fast_n_fury", "Fast n Fury: 80 km/h", "Fast n Fury: 80 km/j"},
    {"achievement_2_fast", "2 Fast: 90 km/h", "2 Fast: 90 km/j"},
    {"achievement_furious_3", "Furious 3: 100 km/h", "Furious 3: 100 km/j"},
    {"achievement_parapap_lovers", "Parapap lovers", "Pecinta parapap"},
    {"achievement_parapap_mania", "Parapap mania", "Parapap mania"},
    {"achievement_parapap_master", "Parapap master", "Master parapap"},
    {"achievement_parapap_hunter", "Parapap hunter", "Pemburu parapap"},
    {"achievement_parapap_machine", "Parapap machine", "Mesin parapap"},
    {"achievement_parapap_robot", "Parapap robot", "Robot parapap"},
    {"achievement_bronze_medal", "Bronze medal: 1,000 points", "Medali perunggu: 1.000 poin"},
    {"achievement_silver_medal", "Silver medal: 5,000 points", "Medali perak: 5.000 poin"},
    {"achievement_gold_medal", "Gold medal: 10,000 points", "Medali emas: 10.000 poin"},
    {"achievement_platinum_medal", "Platinum medal: 15,000 points", "Medali platinum: 15.000 poin"},
};

}  // namespace

std::string AchievementScreen::RowText(const host::AchievementEntry& a, bool indonesian) {
    // The id is the fallback, so an achievement absent from the table still gets a readable row.
    // Progress is added only for a total above 0.
    std::string name = a.id;
    for (const Name& n : kNames)
        if (a.id == n.id) name = indonesian ? n.indonesian : n.english;
    std::string line = std::string(a.unlocked ? "[x] " : "[ ] ") + name;
    if (a.total > 0) line += "  " + std::to_string(a.steps) + "/" + std::to_string(a.total);
    return line;
}

// The newest screen answers the client's hook; an older one going away leaves it alone.
AchievementScreen* AchievementScreen::current_ = nullptr;
const host::StaticReset kStatics("AchievementScreen", &AchievementScreen::ResetStatics);

void AchievementScreen::Awake() {
    current_ = this;
    // The hook holds a checked reference, so a call after the screen is destroyed does nothing.
    Client().showAchievements = [self = host::Ref<AchievementScreen>(this)] {
        if (self) self->Open();
    };
}

void AchievementScreen::OnDestroy() {
    if (current_ != this) return;
    current_ = nullptr;
    // Destruction may come when no runtime is current, so this avoids the Client helper, which
    // needs one.
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) rt->playGames().showAchievements = nullptr;
}

void AchievementScreen::Open() {
    if (panel) panel->SetActive(true);
    if (statusLabel) statusLabel->text = Indonesian() ? "Memuat..." : "Loading...";
    for (auto& r : rows)
        if (r) r->text.clear();
    // Each opening takes a new number. If opening gives 1 and closing raises it to 2, the answer
    // to 1 no longer matches and cannot fill a closed or reopened screen.
    const uint64_t request = ++request_;
    Client().LoadAchievements([self = host::Ref<AchievementScreen>(this), request](const host::AchievementList& list) {
        if (self && self->request_ == request) self->Fill(list);
    });
}

void AchievementScreen::Close() {
    ++request_;
    if (panel) panel->SetActive(false);
}

void AchievementScreen::Fill(const host::AchievementList& list) {
    // The rows were already emptied by Open, so only the status line needs the error.
    if (!list.ok) {
        if (statusLabel)
            statusLabel->text =
                std::string(Indonesian() ? "Pencapaian tidak tersedia: " : "Achievements are not available: ") + list.error;
        return;
    }
    int unlocked = 0;
    for (const auto& a : list.entries) unlocked += a.unlocked ? 1 : 0;
    if (statusLabel)
        statusLabel->text = std::to_string(unlocked) + "/" + std::to_string(list.entries.size()) +
                            (Indonesian() ? " terbuka" : " unlocked");
    // Rows beyond the end of the list are blanked. The count in the status line covers the whole
    // list, however many rows there are.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]) rows[i]->text = i < list.entries.size() ? RowText(list.entries[i], Indonesian()) : "";
}
