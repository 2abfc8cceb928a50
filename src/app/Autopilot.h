#pragma once
// Drives the player's bus for demos, soak tests and balance checks through the same
// on-screen controls a player uses (gas, brake, steering buttons, horn). It keeps to a
// lane, changes lane around what the bus's forward rays see, heads for fuel barrels in
// FUEL, spends stretches of a TWO_WAY run in the oncoming lanes and plays the horn when
// kids wait ahead. Deterministic for a given seed.
#include "host/Runtime.h"

#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <string_view>

class RunControls;

namespace app {

class Autopilot {
public:
    static constexpr float kLanes[4] = {-10.5f, -3.5f, 3.5f, 10.5f};
    static constexpr float kBrakeDistance = 10.0f;   // brake when a vehicle is this close ahead...
    static constexpr float kHeadway = 0.4f;          // ...plus this many seconds at the closing speed
    static constexpr float kBusBraking = 14.0f;      // speed units per second the brake takes off
    static constexpr float kSteerGain = 1.6f;        // sideways speed per unit off the lane centre
    static constexpr float kMaxSideSpeed = 5.0f;     // sideways speed of a calm lane change
    static constexpr float kBusHalfLength = 7.0f;    // from the bus's centre to its nose
    static constexpr float kSideMargin = 6.0f;       // room kept behind the tail when moving over
    static constexpr float kPathHalfWidth = 3.4f;    // a vehicle this close sideways is in the bus's way
    static constexpr double kReadingTime = 1.2;      // seconds a lesson popup is read before its button
    static constexpr float kCrawlSpeed = 18.0f;      // speed kept while moving over behind a vehicle
    static constexpr float kLaneTolerance = 0.6f;    // close enough to the lane centre
    static constexpr float kOncomingStretch = 12.0f; // seconds in, then out of, the oncoming lanes

    Autopilot(host::Runtime& rt, uint64_t seed);
    // Before each frame: presses and releases controls for the frame to come.
    void Tick();
    // Adds what the autopilot did to a run summary.
    void Report(nlohmann::ordered_json& out) const;

private:
    // The controls it holds and lets go of.
    static constexpr const char* kDriven[] = {"gas", "brake", "left", "right"};
    // Holds or lets go of a control so that the control itself ends up so, whatever
    // happened to the finger meanwhile; a control that a panel covers is pressed once it
    // is uncovered.
    void Press(std::string_view control, bool down);
    bool Held(std::string_view control) const;
    float ClearAhead(float laneX, float fromZ, float range) const;
    // A vehicle whose centre is this close sideways to x is in the way of a bus at x.
    static bool InPath(const host::GameObject& vehicle, float x);
    // The gap the bus needs to a vehicle ahead to stop closing in on it.
    static float RoomNeeded(const host::GameObject& vehicle, float busSpeed);
    bool PathClosing(float x, float fromZ, float busSpeed) const;
    bool LaneBlocked(float laneX, float busZ, float range) const;
    float LookAhead(int lane, float speed) const;
    int ChooseLane(int current, float busX, float busZ, float speed) const;
    bool TargetFuel(int& lane) const;
    bool KidsAhead(float busZ);
    // Taps the button of a tutorial popup once it has been read; true while one is shown.
    bool PlayLesson(double now);

    host::Runtime& rt_;
    std::mt19937 rng_;
    int lane_ = 1;
    double nextLaneThink_ = 0.0;
    double oncomingSwitch_ = 0.0;
    bool wantOncoming_ = false;
    double lastHorn_ = -100.0;
    double stoppedSince_ = -1.0;
    double lessonSeen_ = -1.0;
    int lessons_ = 0;
    double lastTick_ = -1.0;
    float lastX_ = 0.0f;
    int laneChanges_ = 0;
    int horns_ = 0;
    static constexpr int kLessons = 3;
    host::Ref<RunControls> lessonControls_;            // the control set lessonWidgets_ are of
    host::Ref<host::GameObject> lessonWidgets_[kLessons];  // the popups PlayLesson watches
};

}  // namespace app
