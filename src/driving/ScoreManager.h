#pragma once
// What the player achieves in one run: distance, oncoming-lane distance, high-speed time,
// horn tunes the kids accepted and close-overtake coins; the run's coins and score.
#include "host/Event.h"
#include "host/Object.h"

class ScoreManager : public host::Behaviour<ScoreManager> {
public:
    using OnCalculateDistance = host::Event<float>;
    using OnCalculateOppositeDistance = host::Event<float>;

    float highestSpeed = 0.0f;         // scene value; raised while at or above the threshold
    float highspeedThreshold = 70.0f;  // scene value
    int parapapSpeedThreshold = 20;    // scene value

    static constexpr float kDistanceUnit = 3000.0f;  // world units per shown kilometre
    static constexpr float kOncomingX = 1.0f;        // right of this the bus is in the oncoming lanes
    static constexpr int kParapapCoins = 8;
    static constexpr int kParapapScore = 100;
    static constexpr float kDistanceScore = 30.0f;
    static constexpr float kDurationScore = 10.0f;
    static constexpr float kOppositeScore = 200.0f;
    static constexpr float kOppositeCoins = 100.0f;

    static host::Ref<ScoreManager> _Instance;
    static host::Ref<ScoreManager>& Instance;  // the same reference under its usual name
    static OnCalculateDistance onDistance;
    static OnCalculateOppositeDistance onOpposite;

    // Static accessors on the current instance (0 / false when there is none).
    static float Distance();
    static float OppositeDistance();
    static float Duration();
    static int Parapap();
    static void SetParapap(int value);
    static int BonusCoin();
    static void SetBonusCoin(int value);

    static int DistanceMoney();
    static int OppositeMoney();
    static int DurationMoney();
    static int ParapapMoney();

    static int DistanceScore();
    static int DurationScore();
    static int OppoSiteScore();
    static int ParapapScore();
    static int TotalScore();

    // Counts `value` horn successes when the bus is faster than parapapSpeedThreshold.
    static bool UpdateParapap(int value);
    // The game-over report to the play-games service.
    static void UpdateGPGS();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();

    // 2 with the record's double-coin flag, else 1.
    static int Multiplier();

    // Working state, readable by tests and the head-up display.
    float distance = 0.0f;
    float oppositeDistance = 0.0f;
    float distanceIncrement = 0.0f;
    float highSpeedDuration = 0.0f;
    int successParapap = 0;
    int bonusCoin = 0;

private:
    bool gpgsRegistered_ = false;
};
