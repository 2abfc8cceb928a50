#pragma once
// The small rules every part of a run shares, each answered in one place: the game modes
// and their names, whether a mode's tutorial is done, the displays' number formats. It
// sits beside RunState.h at the bottom of the game's folders, so driving/, world/ and
// progress/ read these without including one another.
#include "host/Event.h"

#include <string>

enum class eGameMode : int { FUEL = 0, RUSH = 1, TWO_WAY = 2 };

// "FUEL", "RUSH", "TWO_WAY" (analytics texts); "RUSH" for any other value.
const char* ToString(eGameMode mode);
// "fuel", "rush", "two-way": the mode on the command line and in a run's summary ("?" for
// any other value).
const char* ModeId(eGameMode mode);
// The mode as the player knows it, by the garage's buttons: "FUEL", "RUSH", "TWO-WAY", in
// Indonesian "FUEL", "RUSH", "2 ARAH"; any other value is named as the first. Every screen
// that names a mode says this: the garage's buttons and best scores, the leaderboards' tabs
// and titles, the replay shelf.
const char* ModeCaption(eGameMode mode, bool indonesian);

// The mode of the run (and of the last run, between runs): RUSH until the first run scene
// sets it. GameManager, which sets it, derives from this, so `GameManager::MODE` names it.
struct RunMode {
    static eGameMode MODE;
    static void ResetStatics() { MODE = eGameMode::RUSH; }
    // "Mode" preference value to mode; false (mode unchanged) for any other value.
    static bool ModeFromPref(int value, eGameMode& mode);
};
// The end of a run: GameOver() raises OnGameOver (once per end; nothing without listeners).
// GameManager derives from this, so `GameManager::OnGameOver` and `GameManager::GameOver()`
// name them; the bus, the run's screen, the score and the missions reach them from here.
struct RunOver {
    using GameOverEventHandler = host::Event<>;
    static GameOverEventHandler OnGameOver;
    static void GameOver();
    static void ResetStatics() { OnGameOver.Clear(); }
};

// The run's beginning (GameManager's Start, once the run is set up) and its end without a
// game over (the run's GameManager destroyed, as when the run is left from the pause panel),
// for what lasts across runs: the daily mission listens. GameManager raises them and
// derives from this, so `GameManager::OnRunStart` and `GameManager::OnRunLeft` name them.
struct RunSpan {
    using RunEventHandler = host::Event<>;
    static RunEventHandler OnRunStart;
    static RunEventHandler OnRunLeft;
    static void ResetStatics() {
        OnRunStart.Clear();
        OnRunLeft.Clear();
    }
};

// A daily mission completed, as the run's screen shows it: its sentence in English and in
// Indonesian, and its prize.
struct MissionNotice {
    std::string english, indonesian;
    int prize = 0;
};
// MissionManager raises onComplete at the game over that completes the day's mission and
// derives from this, so `MissionManager::onComplete` names it; the run's screen listens.
struct MissionNews {
    using OnMissionComplete = host::Event<const MissionNotice&>;
    static OnMissionComplete onComplete;
    static void ResetStatics() { onComplete.Clear(); }
};

// The mode a run started now plays: the preference "Mode" (0 FUEL, 1 RUSH, 2 TWO_WAY) when
// it holds one of those, otherwise the mode of the run before.
eGameMode ChosenMode();

// Whether the tutorial of the current run's mode is done (true outside a run's lessons).
// TutorialManager, which runs the lessons, derives from this: `TutorialManager::finishTut`.
struct TutorialState {
    static bool finishTut;
    static bool FinishTut() { return finishTut; }
    static void ResetStatics() { finishTut = true; }
};

// The preference that marks a mode's tutorial as played: "FinishTut" (FUEL),
// "FinishTimerTut" (RUSH), "FinishTwoTut" (TWO_WAY and any other value).
const char* TutorialKey(eGameMode mode);
// Whether the player has played the tutorial of `mode` (the current runtime's preferences).
bool TutorialDone(eGameMode mode);
void MarkTutorialDone(eGameMode mode);

// The displays' number formats, as "%.2f" and "%.0f" print them: "F2" and "F0".
std::string F2(float v);
std::string F0(float v);
