#pragma once
// The player's bus in a run: upgraded stats applied to its motion model, health (also the
// fuel in the fuel mode) and its bar, the crash rules, the horn tune and its test against
// the roadside kids, brake and drift sounds, engine pitch, turn signals and hazard lights.
#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Event.h"
#include "host/Object.h"
#include "host/Physics.h"
#include "host/Routine.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class CarControl;

class PlayerController : public host::Behaviour<PlayerController> {
public:
    using OnParapapEventHandler = host::Event<>;
    using OnSuccessParapapEventHandler = host::Event<float>;
    using OnHornEventHandler = host::Event<float>;

    static host::Ref<PlayerController> _Instance;  // the bus of the current scene

    // The health bar's states: low health, a refill, a crash that shakes it.
    static constexpr const char* kHealthLowState = "Blinking";
    static constexpr const char* kHealthRefillState = "Refill";
    static constexpr const char* kHealthCrashState = "Shaking";
    // Tells the bar's animator how each state looks.
    static void DescribeHealthBar(host::Animator& bar);

    host::Ref<host::Image> healthBar;       // fill shows health / maxHealth
    host::Ref<host::Animator> healthAnim;   // plays the three states below
    int busID = 0;
    int parapapID = 1;                      // horn tune number, 1-based ("Par_" + number)
    float health = 3.0f;
    float maxHealth = 3.0f;

private:
    host::Ref<CarControl> car;

public:
    std::string crashName;                  // name of the last vehicle that counted as a crash
    bool crashedLast = false;               // the last health lost was a crash's, not the fuel's

private:
    float lastHori = 0.0f;                  // steering direction of the last drift
    bool isBrake = false;
    bool isDrift = false;
    host::Ref<host::AudioSource> engine;

public:
    static OnParapapEventHandler onParapap;
    static OnSuccessParapapEventHandler onSuccessParapap;
    // Raised by every horn tune right after onParapap, with the bus's z: the roadside kids
    // hear it, and the group it pleases raises onSuccessParapap.
    static OnHornEventHandler onHorn;

private:
    bool isHazard = false;

public:
    std::vector<glm::vec4> colors{glm::vec4(0.45f, 0.45f, 0.45f, 1.0f), glm::vec4(1.0f, 0.72f, 0.1f, 1.0f)};
    std::vector<host::Ref<host::GameObject>> senLamp;  // [0] left, [1] right
    std::vector<host::Ref<host::Image>> senImage;      // icon of each lamp
    host::Ref<host::Image> hazardImage;
    host::Ref<host::GameObject> brake;                 // part whose height the body sets

    static constexpr float kCrashSpeed = 55.0f;     // vehicle contacts above this cost health
    static constexpr float kDriftSpeed = 70.0f;     // steering above this squeals
    static constexpr float kFuelPerFrame = 0.0003f;
    static constexpr float kBlinkShare = 0.25f;     // the bar blinks at or below this share
    static constexpr float kEngineVolume = 0.6f;
    static constexpr float kEnginePitchGain = 1.6f;
    static constexpr float kResetCrashDelay = 1.0f;
    static constexpr float kHornMinAhead = 5.0f;    // a kid group must be this far ahead...
    static constexpr float kHornMaxAhead = 200.0f;  // ...and no further than this

    // The bus's motion model, or null when no bus exists.
    static CarControl* Car();

    void ReduceHealth(float i);
    void RefillHealth(float i);
    void Honking();
    void ToggleSen(int i);
    void ToggleHazard();

    bool IsHazard() const { return isHazard; }
    bool IsDrift() const { return isDrift; }
    bool IsBrake() const { return isBrake; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const host::Collision& collision) override;
    void OnDestroy() override;

    static void ResetStatics();

    // The rule shared with the body and bumper colliders: a vehicle contact above crash
    // speed costs 1 health (all of it for a tanker or the last point), otherwise it scrapes.
    // `shake` plays the bar's "Shaking" on a crash. Reads the bus's speed once.
    // A crash shakes the camera a moment (drawing only).
    static void ShakeCamera();
    void VehicleCrash(const host::Collision& collision, bool shake);

private:
    void ApplyStats();
    void PickHorn();
    void SetEngineVolume(int sound);
    void UpdateFill();
    void RefreshIcons();
    void ResetCrash();
    host::Routine Drift();
};
