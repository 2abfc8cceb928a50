#pragma once
// The daily mission: one per weekday (distance, horn tunes that pleased kids, oncoming-lane
// distance or close overtakes), with a coin prize. Progress adds up over the runs of one
// day in "MissionProgress" and starts again from 0 on another date; the prize is paid once,
// at the game over of the run that reached the target. One MissionManager lives for the
// whole process.
#include "driving/RunRules.h"
#include "host/Event.h"
#include "host/DateTime.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <array>
#include <string>

enum class eMissionType : int { TOTAL_DISTANCE = 0, TOTAL_PARAPAP = 1, TOTAL_OPPOSITE_WAY = 2, TOTAL_OVERTAKE = 3 };

// "TOTAL_DISTANCE", "TOTAL_PARAPAP", "TOTAL_OPPOSITE_WAY", "TOTAL_OVERTAKE".
const char* ToString(eMissionType type);

class MissionManager : public host::Behaviour<MissionManager>, public MissionNews {
public:
    using Texts = std::array<std::string, 4>;  // indexed by eMissionType

    float target = 0.0f;
    float playerProgress = 0.0f;  // always within 0 … target
    int prize = 0;
    bool isComplete = false;

    // The mission sentence is description + " " + target + " " + unit.
    Texts engDescription{"DRIVE FOR", "SUCCESSFULLY DO", "DRIVE ON OPPOSITE WAY FOR", "CLOSELY OVERTAKE"};
    Texts indoDescription{"MENEMPUH JARAK", "SUKSES MEMBERIKAN", "MELAWAN ARAH SEJAUH", "MENYALIP DENGAN MEPET"};
    Texts shortEngDesc{"Total Distance", "Total parapap", "Opposite Way", "Overtake"};
    Texts shortIndoDesc{"Total Jarak", "Jumlah parapap", "Melawan Arah", "Menyalip"};
    Texts unit{"KM", "PARAPAP", "KM", "KENDARAAN"};
    Texts unitEng{"KM", "PARAPAP", "KM", "VEHICLES"};

    // The in-run panel's labels while one is registered.
    host::Ref<host::Text> progressDashboard, targetDashboard;

    static host::Ref<MissionManager> Instance;
    static eMissionType Type;

    static constexpr const char* kMissionKey = "LastMission";
    static constexpr const char* kProgressKey = "MissionProgress";

    struct DayMission {
        eMissionType type;
        float target;
        int prize;
    };
    // The mission of a weekday (Sunday 0 … Saturday 6).
    static DayMission Schedule(int weekday);

    static float Target();
    static float PlayerProgress();
    // Run start: connects today's progress source and the game-over check.
    static void StartMission();
    // Game over: disconnects, stores the progress, pays the prize when the target is reached.
    static void EndMission();
    // A run that ends without a game over (left from the pause panel): disconnects, keeps
    // the progress made and pays the prize when the target was reached.
    static void LeaveMission();
    static void Progress(float i);
    static bool Tracking();  // a run's sources are connected
    // The one MissionManager with today's mission set up (a panel that wakes before the
    // manager's first frame needs it already), or null.
    static MissionManager* Today();
    // The prize was paid in this process (at most once a day).
    static bool PrizePaid() { return Instance && Instance->prizePaid_; }

    // The mission sentence in a language (0 English, otherwise Indonesian).
    std::string Sentence(int language) const;
    const std::string& ShortTitle(int language) const;
    // Shortest plain decimal form: 80 → "80", 12.5 → "12.5".
    static std::string General(float v);
    // The progress as a player reads it: kilometres with two decimals ("12.35"), counts whole.
    std::string ProgressText() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    // Restores or resets today's progress and sets up today's mission.
    void SetUpDay();
    void SetMission();
    void Connect(bool on);
    // Pays the prize and stores the progress that completes the mission, together.
    void PayPrize();
    void ShowProgress();

    std::string missionKey = kMissionKey;
    std::string progressKey = kProgressKey;
    host::LocalTime lastMission;
    std::string dashboardFormat;
    bool dayReady_ = false;
    bool tracking_ = false;
    bool prizePaid_ = false;
};
