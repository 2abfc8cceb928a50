#pragma once
// What a run needs before its first frame, shared by the window and the headless loop:
// the runtime's options, the chosen mode, stage and tutorials stored, the scenes
// registered and the run scene loaded; and the target an input script presses.
#include "app/HeadlessRun.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "host/Files.h"
#include "host/Runtime.h"

#include <fstream>
#include <optional>

namespace app {

// Exit code of a game that finds its data directory owned by another game.
constexpr int kDataDirBusy = 3;
// Exit code of a game whose data directory cannot be locked at all (it cannot be created,
// or the lock file in it cannot be made or locked): no game plays on a save it cannot own.
constexpr int kDataDirUnusable = 5;
// How long a headless run (or a screenshot or benchmark run) waits by default for another
// game to let go of the data directory.
constexpr double kDataDirWaitSeconds = 120.0;

// Takes `lock` on the data directory of `common` for the rest of the process. Returns 0 when
// the game may go on, otherwise the exit code with one line on stderr: with `waitSeconds` of
// 0 (a desktop game) another game's lock refuses at once; otherwise this waits that long,
// saying so once. A directory that cannot be locked at all refuses at once with
// kDataDirUnusable: a game without the lock could save over another game's progress.
int ClaimDataDir(const Options& common, double waitSeconds, host::DirLock& lock);

// The runtime options of a run. `headless` runs repeat (seed 1) unless a seed is given.
host::Runtime::Options RuntimeOptions(const Options& common, bool headless);

// The game-services client on the service of `run` (or of the configuration), and the
// cloud screen's addresses.
void SetUpServices(host::Runtime& rt, const RunOptions& run);

// The analytics log, the game services, the adverts, the mode, stage and tutorial choices of
// `run` stored as the game's own settings, every scene registered, then the first scene
// (`run.start`) loaded.
void SetUpRun(host::Runtime& rt, const RunOptions& run);

// Reads the input script named by `run` into `script` (left empty when none is named).
// False, with a line on stderr, when the script cannot be read or understood.
bool LoadInputScript(const RunOptions& run, std::optional<InputScript>& script);

// Opens the trace file named by `run` (none named: leaves `trace` closed). False, with a
// line on stderr, when it cannot be written.
bool OpenTrace(const RunOptions& run, std::ofstream& trace);

// Script actions reach the run scene's on-screen controls and the device input.
class SceneTarget : public ScriptTarget {
public:
    explicit SceneTarget(host::Runtime& rt) : rt_(rt) {}
    void Hold(const std::string& b) override;
    void Release(const std::string& b) override;
    void Tap(const std::string& b) override;
    void Tilt(float x) override;
    void DragWheel(float degrees) override;
    void Key(const std::string& key) override;
    void KeyDown(const std::string& key) override;
    void KeyUp(const std::string& key) override;
    // The run's controls by their names, otherwise any button of the scene by its object
    // name, tapped as a finger would at its centre.
    std::string TapChecked(const std::string& b) override;
    std::string SceneName() const override;
    // A run control on screen, interactable and not covered: what a tap by name needs.
    bool Shown(const std::string& b) const override;

private:
    // Why a tap on `b` cannot happen now (empty: it can); `w` is its widget and `control`
    // tells a run control from another button of the scene.
    std::string WhyNotTappable(const std::string& b, host::GameObject*& w, bool& control) const;

    host::Runtime& rt_;
    int nextPointer_ = 2000;  // ids of the script's fingers
};

}  // namespace app
