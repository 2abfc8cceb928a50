#pragma once
// The leaderboard screen the game draws for its game service: the best scores of the
// three modes, one mode at a time, the top entries and the player's own place.
#include "host/Object.h"
#include "host/PlayGames.h"
#include "host/UiWidgets.h"

#include <cstdint>
#include <vector>

class LeaderboardScreen : public host::Behaviour<LeaderboardScreen> {
public:
    static constexpr int kRows = 10;
    host::Ref<host::GameObject> panel;
    host::Ref<host::Text> titleLabel;
    host::Ref<host::Text> statusLabel;
    host::Ref<host::Text> playerLabel;
    std::vector<host::Ref<host::Text>> rows;
    int mode = 0;  // 0 fuel, 1 rush, 2 two-way

    void Open();
    void Close();
    void ShowMode(int m);

    // One line of the list: "1.  Player 4c1a  12,345".
    static std::string RowText(const host::LeaderboardEntry& e);
    static const char* Board(int m);

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics() { current_ = nullptr; }

private:
    static LeaderboardScreen* current_;
    void Fill(const host::LeaderboardPage& page);
    uint64_t request_ = 0;  // replies to an earlier choice of mode are dropped
};
