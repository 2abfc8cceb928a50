#pragma once
// The replays of a game process: --record FILE writes the first run as a replay, --replay
// FILE plays one back (headless or watched in a window) in throw-away data and config
// directories, and a window run keeps every run it plays on the replay shelf.
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "host/Runtime.h"
#include "replay/Replay.h"
#include "replay/ReplayPlayer.h"
#include "replay/GhostTrack.h"
#include "replay/ReplayListPanel.h"
#include "replay/ReplayRecorder.h"

#include "host/PlayGames.h"

#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>

namespace app {

// Points `common` at fresh data and config directories in the temporary folder, removed
// when the process ends. False with `error`.
bool MakeReplayDirs(Options& common, std::string* error);

class ReplayHooks {
public:
    // Reads the replay of --replay. 0, or exit code 1 with one line on stderr when it is
    // damaged or of another version or data.
    static int Load(const std::string& path, std::optional<replay::Replay>& out);

    // `keep`: every run goes onto the shelf of the data directory.
    ReplayHooks(host::Runtime& rt, const RunOptions& run, std::optional<replay::Replay> watched, bool keep);
    // The player's best run of the mode and stage drives beside them: always (`on`), else
    // in a window run that keeps its runs while the setting is on.
    void ShowGhost(bool on) { ghost_ = on; }
    // The setting that switches the ghost ("Ghost", 1 unless switched off).
    static constexpr const char* kGhostKey = ReplayListPanel::kGhostKey;
    ~ReplayHooks();

    // Before the first scene loads: the watched replay's setup in place. False with a line
    // on stderr.
    bool Prepare();
    // `seed`: the seed of a recorded headless run (0: one is drawn for each run).
    void Install(uint64_t seed, bool selfClosingAdverts);

    bool Playing() const { return player_ != nullptr; }
    bool Finished() const { return player_ && player_->Finished(); }
    replay::ReplayPlayer* player() { return player_.get(); }
    // Before each frame's step.
    void BeforeStep();
    // After each frame: a recorded run that is over (its offers answered) is written.
    void AfterFrame();
    // At the end of the process; false when --record could not be written.
    bool End();

private:
    void BeforeScene(const std::string& scene);
    void FinishRun();
    void AddGhost();
    // Signed in to a service: a run of each mode's board waits for the next run to play.
    void AskForRuns();
    void SubmitProven(const replay::Replay& r);
    // Waits up to kProofWaitSeconds for the service's answers to the proven scores sent.
    void AwaitProofs();
    static constexpr double kProofWaitSeconds = 5.0;
    int proofsPending_ = 0;

    host::Runtime& rt_;
    std::string recordPath_;
    bool keep_;
    std::unique_ptr<replay::ReplayPlayer> player_;
    std::unique_ptr<replay::ReplayRecorder> recorder_;
    uint64_t seed_ = 0;
    bool selfClosing_ = false;
    bool recordedOne_ = false;  // --record takes the first run
    bool recordFailed_ = false;
    bool ghost_ = false;         // the ghost asked for (--ghost), whatever the setting
    bool ghostDue_ = false;      // a run scene was built: its ghost comes before its first frame
    replay::GhostTrack track_;   // where the bus of the run being recorded was
    std::map<std::string, host::ServiceRun> readyRuns_;  // by board, handed out by the service
    std::set<std::string> askingFor_;                    // boards asked for, no answer yet
    std::optional<host::ServiceRun> serviceRun_;         // the run being played, when it is one
    std::string serviceBoard_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the service's late answers
};

}  // namespace app
