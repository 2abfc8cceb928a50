#pragma once
// The leaderboard screen the game draws for its game service: the best scores of the
// three modes, one mode at a time, the top entries and the player's own place. A row whose
// entry's proven run is kept by the service shows a WATCH button (when the game can watch
// replays: `watch` is set).
#include "host/Object.h"
#include "host/PlayGames.h"
#include "host/UiWidgets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LeaderboardScreen : public host::Behaviour<LeaderboardScreen> {
public:
    static constexpr int kRows = 10;
    host::Ref<host::GameObject> panel;
    host::Ref<host::Text> titleLabel;
    host::Ref<host::Text> statusLabel;
    host::Ref<host::Text> playerLabel;
    std::vector<host::Ref<host::Text>> rows;
    std::vector<host::Ref<host::Button>> watchButtons;  // one a row
    int mode = 0;  // 0 fuel, 1 rush, 2 two-way
    // Downloads and plays the replay of an entry; none: no WATCH buttons.
    std::function<void(const host::LeaderboardEntry&)> watch;

    void Open();
    void Close();
    void ShowMode(int m);
    // The WATCH button of row `row` (0 the top).
    void Watch(int row);
    // A line under the tabs in the player's language.
    void Status(const std::string& english, const std::string& indonesian);
    const std::vector<host::LeaderboardEntry>& Entries() const { return entries_; }

    // One line of the list: "1.  Player 4c1a  12,345".
    static std::string RowText(const host::LeaderboardEntry& e);
    static const char* Board(int m);

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics() { current_ = nullptr; }

private:
    static LeaderboardScreen* current_;
    void Fill(const host::LeaderboardPage& page);
    void ShowWatchButtons();
    std::vector<host::LeaderboardEntry> entries_;
    uint64_t request_ = 0;  // replies to an earlier choice of mode are dropped
};
