#pragma once
// Watching the best: the WATCH button of a leaderboard row downloads the replay the game's
// service keeps of that entry's proven run, checks that this game can play it, and plays it
// in a window of its own the way the garage's REPLAYS list does (ReplayListPanel::watch);
// leaving that window returns to the leaderboard as it was. A download that fails, a replay
// the service no longer keeps, a damaged one or one of another version or other data is
// refused on the leaderboard's status line, in the player's language.
#include "host/Object.h"
#include "host/PlayGames.h"
#include "services/LeaderboardScreen.h"

#include <cstdint>
#include <filesystem>
#include <string>

class LeaderboardWatch : public host::Behaviour<LeaderboardWatch> {
public:
    // Where a downloaded replay is written to be watched: in the data directory's replay
    // folder, replaced by the next one (not one of the kept runs).
    static constexpr const char* kFile = "leaderboard.ppr";

    // Gives `screen` its WATCH buttons.
    void Attach(LeaderboardScreen* screen);
    void Watch(const host::LeaderboardEntry& entry);
    bool Downloading() const { return downloading_; }
    static std::filesystem::path File();

    void OnDestroy() override;

private:
    void Arrived(const host::ReplayDownload& download);
    void Status(const std::string& english, const std::string& indonesian);
    host::Ref<LeaderboardScreen> screen_;
    bool downloading_ = false;
};
