#pragma once
// The guided first run of each mode: the controls, the horn for the roadside kids, then
// the health/fuel bar (FUEL, TWO_WAY) or the rush clock (RUSH). Until the last lesson is
// over the run does not count: no score, no fuel drain, no rush clock, no automatic
// traffic or kid groups. Each mode's tutorial is played once; its preference key marks it.
#include "driving/RunRules.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <utility>
#include <vector>

class AIController;

class TutorialManager : public host::Behaviour<TutorialManager>, public TutorialState {
public:

    // Scene data, set by the run scene's builder.
    host::Ref<host::GameObject> control, control2, control3;  // steering hints: touch, tilt, wheel
    host::Ref<host::GameObject> parapap;                      // the horn lesson popup
    host::Ref<host::GameObject> health, healthGO;             // the health bar, the health lesson popup
    host::Ref<host::GameObject> fuelHealth, twoHealth;        // lesson text of FUEL, of TWO_WAY
    host::Ref<host::GameObject> timer, timerGO;               // the rush clock, the rush lesson popup
    host::Ref<host::GameObject> distanceScore, parapapScore, highspeedScore, opposite;
    host::Ref<host::GameObject> horn;    // the horn button
    host::Ref<host::GameObject> camera;  // the camera button, shown only when no tutorial runs
    host::Ref<host::Button> hornBtn, healthBtn, timerBtn;  // end the horn, health and rush lessons
    host::Ref<AIController> ai;  // the traffic vehicle of the last lesson

    static constexpr float kControlTime = 5.0f;      // the steering hint stays this long
    static constexpr float kGapTime = 3.0f;          // then the horn lesson follows
    static constexpr float kCheckPeriod = 1.0f;      // the horn lesson looks for its kids once a second
    static constexpr float kKidReach = 100.0f;       // the kid group this near (either way) pauses the run
    // The vehicle less than this far ahead pauses the run. Bus and vehicle centres: the bus
    // is 21 long, so its nose is then about 6 from the vehicle's tail. The last lesson looks
    // every physics step, so a bus at top speed cannot close that gap between two looks.
    static constexpr float kVehicleReach = 20.0f;
    // The last lesson's traffic: template 1 and template 9, in the two lanes beside the bus's
    // (lanes 0 and 2 for a bus in its starting lane 1; lanes 0 and 1 without a bus). The
    // scene keeps ordinary cars at both places (never the fuel tanker, which would end the
    // run at the first touch).
    static constexpr int kFirstVehicle = 1, kFirstLane = 0;
    static constexpr int kSecondVehicle = 9, kSecondLane = 1;
    // When the lessons end, whatever traffic stands in the bus's lane up to this far ahead
    // leaves the road, so that the run goes on at "GO!" with a clear lane.
    static constexpr float kClearAhead = 90.0f;
    static constexpr float kLaneHalfWidth = 3.5f;

    // The lanes of the lesson's two vehicles for a bus in `busLane` of `lanes`.
    static std::pair<int, int> LessonLanes(int busLane, int lanes);


    // The lessons, in order (public so that the scene's buttons and tests can follow them).
    void ControlTutorial();
    void HideControl();
    void ParapapTutorial();
    void CheckParapap();
    void FinishParapap();
    void LastTutorial();
    // The last lesson's look for its vehicle (FUEL and TWO_WAY, RUSH); run every physics
    // step while the lesson waits.
    void CheckHealth();
    void CheckTimer();
    void FinishHealth();
    void FinishTimer();

    void Start() override;
    void FixedUpdate() override;


private:
    // Templates 1 and 9 in the lanes beside the bus, ahead of it.
    void PlaceLessonTraffic();
    // The lane whose centre is nearest the bus.
    static int BusLane();
    // Takes the traffic in the bus's lane, up to kClearAhead ahead of it, off the road.
    static void ClearBusLane();
    // The lesson vehicle nearest ahead of the bus (or the one furthest behind it), now; null
    // while there is none. When the lesson's vehicles are all gone (the spawner removes
    // traffic that has outrun a dawdling bus), new ones are placed ahead first.
    AIController* Vehicle();
    // Pauses the run when `shown` is not yet shown and the vehicle is less than 20 ahead of
    // the bus (or behind it); false while either is missing.
    bool PauseAtVehicle(const host::Ref<host::GameObject>& shown);
    // The lessons pause only a run that is being driven; otherwise they wait.
    static bool Driving();
    static void Show(const host::Ref<host::GameObject>& g, bool shown);
    static bool Shown(const host::Ref<host::GameObject>& g);

    std::vector<host::Ref<AIController>> lessonTraffic_;
    enum class Watch { None, Health, Timer };
    Watch watch_ = Watch::None;  // the last lesson is waiting for its vehicle
};
