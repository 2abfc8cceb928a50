#pragma once
// The garage's list of kept replays ("REPLAYS"): the best run of each mode and stage, then
// the last runs, newest first, one row a replay; pressing a row plays it in a window of its
// own (the garage stays as it is). Follows the language.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ReplayListPanel : public host::Behaviour<ReplayListPanel> {
public:
    static constexpr int kRows = 8;
    // Starts watching a replay file; false with a reason when it cannot. Set by the game's
    // desktop program; none: replays are not watched here (a headless game).
    static std::function<bool(const std::filesystem::path& file, std::string* error)> watch;

    host::Ref<host::GameObject> panel;
    std::vector<host::Ref<host::Button>> rows;
    std::vector<host::Ref<host::Text>> rowLabels;
    host::Ref<host::Text> statusLabel;
    host::Ref<host::Text> ghostLabel;  // on the ghost switch
    static constexpr const char* kGhostKey = "Ghost";  // 1 (default): the best run drives beside the bus

    void Open();
    void Close();
    void Play(int row);
    // Switches the ghost of the best run on or off for the next runs.
    void ToggleGhost();
    // The files shown, row by row (tests).
    const std::vector<std::filesystem::path>& Shown() const { return shown_; }

    void OnEnable() override;
    void OnDisable() override;
    static void ResetStatics();

private:
    void Refresh();
    void ShowGhostState();
    void Status(const std::string& english, const std::string& indonesian);
    std::vector<std::filesystem::path> shown_;
    std::string statusEn_, statusId_;
};
