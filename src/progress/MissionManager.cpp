/*
 * Picks the day's mission from the weekday, counts the progress towards it during runs and pays
 * its prize. SetUpDay restores progress stored on the same date; StartMission then connects
 * Progress to the one event that matches Type. EndMission or LeaveMission disconnects it and
 * either stores the unfinished progress or calls PayPrize. The static entry points reach the
 * object through Instance, and `tracking_` keeps one run from being closed twice.
 */
#include "progress/MissionManager.h"

#include "driving/PlayerController.h"
#include "driving/RunRules.h"
#include "driving/ScoreManager.h"
#include "host/Analytics.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/LocalizationManager.h"
#include "services/MemoryManager.h"
#include "world/SalipManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

host::Ref<MissionManager> MissionManager::Instance;
eMissionType MissionManager::Type = eMissionType::TOTAL_DISTANCE;
const host::StaticReset kStatics("MissionManager", &MissionManager::ResetStatics);

const char* ToString(eMissionType type) {
    switch (type) {
        case eMissionType::TOTAL_DISTANCE: return "TOTAL_DISTANCE";
        case eMissionType::TOTAL_PARAPAP: return "TOTAL_PARAPAP";
        case eMissionType::TOTAL_OPPOSITE_WAY: return "TOTAL_OPPOSITE_WAY";
        case eMissionType::TOTAL_OVERTAKE: return "TOTAL_OVERTAKE";
    }
    return "TOTAL_DISTANCE";
}

namespace {
// Monday to Saturday, indexed by weekday − 1; Sunday takes the fallback below.
constexpr std::array<eMissionType, 6> kTypes{eMissionType::TOTAL_OPPOSITE_WAY, eMissionType::TOTAL_DISTANCE,
                                             eMissionType::TOTAL_OVERTAKE,     eMissionType::TOTAL_PARAPAP,
                                             eMissionType::TOTAL_DISTANCE,     eMissionType::TOTAL_OVERTAKE};
// The entries at one index make up one day: weekday 5 reads index 4, which is TOTAL_DISTANCE with
// target 100 and prize 750.
constexpr std::array<float, 6> kTargets{50.0f, 80.0f, 100.0f, 100.0f, 100.0f, 150.0f};
constexpr std::array<int, 6> kPrizes{500, 500, 500, 500, 750, 750};
constexpr MissionManager::DayMission kSunday{eMissionType::TOTAL_PARAPAP, 150.0f, 750};

// The enum's value is the index into the text and unit arrays, so their order must follow the
// enum's.
size_t Index(eMissionType t) { return static_cast<size_t>(t); }
host::PrefStore& Prefs() { return host::Runtime::Current().prefs(); }
}  // namespace

MissionManager::DayMission MissionManager::Schedule(int weekday) {
    // Any number outside 1 to 6 takes Sunday's mission, so the index below stays within the
    // arrays.
    if (weekday < 1 || weekday > 6) return kSunday;
    const size_t i = static_cast<size_t>(weekday - 1);
    return {kTypes[i], kTargets[i], kPrizes[i]};
}

float MissionManager::Target() { return Instance ? Instance->target : 0.0f; }
float MissionManager::PlayerProgress() { return Instance ? Instance->playerProgress : 0.0f; }
bool MissionManager::Tracking() { return Instance && Instance->tracking_; }

std::string MissionManager::General(float v) {
    if (!std::isfinite(v)) return "0";
    char buf[64];
    // Gives the shortest text that reads back as the same float, without an exponent: 80.0f
    // becomes "80" and 0.5f "0.5".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

std::string MissionManager::Sentence(int language) const {
    const size_t t = Index(Type);
    const std::string& description = language != 0 ? indoDescription[t] : engDescription[t];
    const std::string& u = language != 0 ? unit[t] : unitEng[t];
    return description + " " + General(target) + " " + u;
}

const std::string& MissionManager::ShortTitle(int language) const {
    return language != 0 ? shortIndoDesc[Index(Type)] : shortEngDesc[Index(Type)];
}

// ---------------------------------------------------------------- life cycle

void MissionManager::Awake() {
    // A second manager destroys its own object and adds no listeners, so the day's state stays
    // with the first.
    if (Instance && Instance.get() != this) {
        host::Destroy(gameObject());
        return;
    }
    Instance = this;
    // the run's GameManager tells the one manager when a run starts and when it is left
    RunSpan::OnRunStart.Add(&Instance, [] { StartMission(); });
    // The key is the address of the static, not of the object, so ResetStatics can remove both
    // listeners even when Instance is already empty.
    RunSpan::OnRunLeft.Add(&Instance, [] { LeaveMission(); });
    gameObject()->SetParent(nullptr);
    host::DontDestroyOnLoad(gameObject());
}

void MissionManager::Start() {
    if (Instance.get() == this) SetUpDay();
}

void MissionManager::OnDestroy() {
    // A duplicate stops here; going on would clear the first manager's Instance and its run
    // listeners.
    if (Instance.get() != this) return;
    Connect(false);
    Instance.reset();
    RunSpan::OnRunStart.Remove(&Instance);
    RunSpan::OnRunLeft.Remove(&Instance);
}

void MissionManager::SetUpDay() {
    // Start or Today does the set-up, whichever comes first; a second pass would replace the
    // progress of a run with the stored figure.
    if (dayReady_) return;
    dayReady_ = true;
    const host::LocalTime today = host::LocalTime::Now();
    playerProgress = 0.0f;
    isComplete = false;
    if (Prefs().HasKey(missionKey)) {
        // A stored date that cannot be read counts as another day.
        if (const auto stored = host::ParseDateTime(Prefs().GetString(missionKey, ""))) {
            lastMission = host::LocalTime::Of(*stored);
            // the same date: the year counts too, or a launch a year later would bring back
            // that day's progress
            if (lastMission.SameDate(today)) playerProgress = Prefs().GetFloat(progressKey, 0.0f);
        }
    }
    // NaN fails every comparison, so it needs a test of its own before SetMission compares the
    // progress with the target.
    if (!std::isfinite(playerProgress) || playerProgress < 0.0f) playerProgress = 0.0f;
    SetMission();
}

void MissionManager::SetMission() {
    const host::LocalTime now = host::LocalTime::Now();
    // SetUpDay has compared the old date by now; stored any earlier, today's date would let
    // another day's progress pass for today's.
    Prefs().SetString(missionKey, host::FormatDateTime(host::Runtime::Current().Now(), host::DateTimeForm::T));
    const DayMission m = Schedule(now.weekday);
    Type = m.type;
    target = m.target;
    prize = m.prize;
    playerProgress = std::min(playerProgress, target);
    // Stored progress equal to the target marks a paid mission: with target 80, a restart on the
    // same date reads 80, sets `isComplete`, and StartMission then tracks nothing.
    if (target <= playerProgress) isComplete = true;
    // On a new day this replaces the old day's figure, which would otherwise count as today's at
    // the next launch.
    Prefs().SetFloat(progressKey, playerProgress);
}

// ---------------------------------------------------------------- a run's tracking

void MissionManager::Connect(bool on) {
    auto progress = [](float i) { Progress(i); };
    const void* key = this;
    if (on) {
        switch (Type) {
            case eMissionType::TOTAL_DISTANCE: ScoreManager::onDistance.Add(key, progress); break;
            case eMissionType::TOTAL_PARAPAP: PlayerController::onSuccessParapap.Add(key, progress); break;
            case eMissionType::TOTAL_OPPOSITE_WAY: ScoreManager::onOpposite.Add(key, progress); break;
            case eMissionType::TOTAL_OVERTAKE: SalipManager::onOvertake.Add(key, progress); break;
        }
        RunOver::OnGameOver.Add(key, [] { EndMission(); });
    } else {
        // Removes the key from all four events instead of looking at Type, so the clean-up does
        // not depend on Type being the same as when connecting.
        ScoreManager::onDistance.Remove(key);
        PlayerController::onSuccessParapap.Remove(key);
        ScoreManager::onOpposite.Remove(key);
        SalipManager::onOvertake.Remove(key);
        RunOver::OnGameOver.Remove(key);
    }
    tracking_ = on;
}

// Lets a run that starts before this object's Start still find the day's mission ready.
MissionManager* MissionManager::Today() {
    MissionManager* m = Instance.get();
    if (m) m->SetUpDay();
    return m;
}

void MissionManager::StartMission() {
    MissionManager* m = Today();
    if (!m) return;
    if (m->isComplete) return;
    host::Log::Info("Start Mission");
    m->dashboardFormat.clear();
    if (Type == eMissionType::TOTAL_DISTANCE || Type == eMissionType::TOTAL_OPPOSITE_WAY) m->dashboardFormat = "F2";
    m->Connect(true);
    m->ShowProgress();
}

void MissionManager::Progress(float i) {
    MissionManager* m = Instance.get();
    if (!m) return;
    // `i` is an increment, and the sum stops at the target: 78 plus 5 with target 80 gives 80. A
    // non-finite increment is dropped, and the inner max keeps clamp's upper bound from falling
    // below its lower one.
    if (std::isfinite(i)) m->playerProgress = std::clamp(m->playerProgress + i, 0.0f, std::max(m->target, 0.0f));
    m->ShowProgress();
}

std::string MissionManager::ProgressText() const {
    if (Type == eMissionType::TOTAL_DISTANCE || Type == eMissionType::TOTAL_OPPOSITE_WAY)
        return F2(playerProgress);
    // Counted missions show whole units, 12.7 as "12". NaN and infinity become 0 first, since
    // converting them to an integer is undefined.
    return std::to_string(static_cast<long long>(std::floor(std::isfinite(playerProgress) ? playerProgress : 0.0f)));
}

void MissionManager::ShowProgress() {
    if (progressDashboard)
        progressDashboard->text = dashboardFormat == "F2" ? F2(playerProgress) : General(playerProgress);
    if (targetDashboard) targetDashboard->text = General(target);
}

void MissionManager::EndMission() {
    MissionManager* m = Instance.get();
    if (!m || m->isComplete || !m->tracking_) return;
    host::Log::Info("End Mission");
    // Disconnecting also clears `tracking_`, so leaving the run after its game over finds nothing
    // more to store or pay.
    m->Connect(false);
    if (m->playerProgress < m->target) {
        Prefs().SetFloat(m->progressKey, m->playerProgress);
        return;
    }
    // Raised before PayPrize, so listeners run while `isComplete` is still false; LeaveMission
    // pays without raising it.
    if (onComplete.HasListeners())
        onComplete.Raise({m->Sentence(LocalizationManager::kEnglish), m->Sentence(LocalizationManager::kIndonesian), m->prize});
    m->PayPrize();
}

void MissionManager::LeaveMission() {
    MissionManager* m = Instance.get();
    if (!m || !m->tracking_) return;
    m->Connect(false);
    if (m->isComplete) return;
    // a target reached in a run left from the pause panel is paid as at a game over
    if (m->playerProgress >= m->target) {
        m->PayPrize();
        return;
    }
    Prefs().SetFloat(m->progressKey, m->playerProgress);
}

// The prize and the stored progress that marks the mission complete go together
// (MemoryManager's rule): a kill at any of their writes pays it once, at the latest at the
// next start. A preference file that cannot be written pays nothing yet; the next run's end
// tries again.
void MissionManager::PayPrize() {
    const float progress = playerProgress;
    MemoryManager* memory = MemoryManager::Instance;
    if (!memory || !memory->PayReward("mission prize", prize, [&](host::PrefStore& prefs) {
            prefs.SetFloat(progressKey, progress);
        })) {
        host::Log::Warning("Mission prize not paid yet");
        // `isComplete` stays false and `playerProgress` stays at the target, so the next
        // StartMission connects again and that run's end comes back here.
        return;
    }
    isComplete = true;
    prizePaid_ = true;
    host::Log::Info("Mission Acomplished");
    host::Runtime::Current().analytics().CustomEvent(
        "Mission", {{"CompleteMission", std::to_string(host::LocalTime::Now().weekday)}});
}

void MissionManager::ResetStatics() {
    // Must come before the reset: the event listeners are keyed by the object's address, which is
    // reached through Instance.
    if (Instance) Instance->Connect(false);
    Instance.reset();
    Type = eMissionType::TOTAL_DISTANCE;
    RunSpan::OnRunStart.Remove(&Instance);
    RunSpan::OnRunLeft.Remove(&Instance);
}
