/*
 * Adds to the shared motion model what belongs to the player's bus: health, engine and brake
 * sounds, contacts, the horn and the signal lamps. Start loads the chosen bus's stats into this
 * object and its CarControl; Update then reads the car's inputs and speed each frame for sounds
 * and fuel. Contacts and fuel both drain health through ReduceHealth, which alone decides between
 * a warning, a revive offer and the end of the run. Calls to the car's Speed() advance its speed,
 * so where and how often they run affects the driving.
 */
#include "driving/PlayerController.h"
#include "host/Render.h"
#include "services/AccessibilityOptions.h"

#include "driving/BalancingLibrary.h"
#include "driving/CarControl.h"
#include "driving/RunRules.h"
#include "driving/RunState.h"
#include "driving/ScoreManager.h"
#include "driving/UIManager.h"
#include "host/Audio.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/AdMobController.h"
#include "services/AudioManager.h"
#include "services/MemoryManager.h"
#include "services/save/SaveLoad.h"

#include <algorithm>
#include <cmath>

host::Ref<PlayerController> PlayerController::_Instance;
PlayerController::OnParapapEventHandler PlayerController::onParapap;
PlayerController::OnSuccessParapapEventHandler PlayerController::onSuccessParapap;
PlayerController::OnHornEventHandler PlayerController::onHorn;
const host::StaticReset kStatics("PlayerController", &PlayerController::ResetStatics);

// Null without a player or without a CarControl on it, so callers have to check.
CarControl* PlayerController::Car() {
    PlayerController* p = _Instance.get();
    return p ? p->car.get() : nullptr;
}

void PlayerController::Awake() {
    car = GetComponent<CarControl>();
    engine = GetComponent<host::AudioSource>();
    _Instance = this;
}

void PlayerController::OnEnable() {
    SetEngineVolume(host::Runtime::Current().prefs().GetInt("Sound", 1));
    AudioManager::onAudioToggle.Add(this, [this](int sound) { SetEngineVolume(sound); });
}

// The listener captures this object, so it must be gone before the object is.
void PlayerController::OnDisable() { AudioManager::onAudioToggle.Remove(this); }

void PlayerController::OnDestroy() {
    // Cleared only if it still points here, so that an old player destroyed late does not wipe out
    // its successor.
    if (_Instance.get() == this) _Instance.reset();
}

// The setting acts as a factor: 0 silences the engine, 1 gives kEngineVolume.
void PlayerController::SetEngineVolume(int sound) {
    if (engine) engine->volume = kEngineVolume * static_cast<float>(sound);
}

void PlayerController::Start() {
    // Must come before ApplyStats, which looks up the upgrade levels by busID.
    busID = MemoryManager::ChosenBus();  // the bus GameManager dresses: owned, else bus 0
    ApplyStats();
    RunState::GameState = eGameState::STATE_PLAYING;
    PickHorn();
}

void PlayerController::ApplyStats() {
    const BalancingLibrary* lib = BalancingLibrary::Instance;
    if (!lib) {
        host::Log::Warning("PlayerController: no balancing tables; the bus keeps its scene stats");
        return;
    }
    BusUpgrade u;  // a bus the record does not know drives as bought
    if (SaveLoad::data && SaveLoad::data->busStats.InRange(busID))
        u = SaveLoad::data->busStats[static_cast<size_t>(busID)];
    else
        host::Log::Warning("PlayerController: no upgrade levels for bus " + std::to_string(busID));

    const bool shielded = MemoryManager::ChosenBody() == 1;
    // The table value is cut to whole points before the bonus, as a normal crash costs exactly 1:
    // 3.7 with body 1 gives 3 + 1 = 4.
    maxHealth = std::trunc(lib->ValueAt(BalancingLibrary::kStr, u.str)) + (shielded ? 1.0f : 0.0f);
    health = maxHealth;
    if (CarControl* c = car.get()) {
        c->maxSpeed = static_cast<int>(lib->ValueAt(BalancingLibrary::kSpd, u.spd));
        c->driftSpeed = lib->ValueAt(BalancingLibrary::kHnd, u.hnd);
        c->brakePower = lib->ValueAt(BalancingLibrary::kBrk, u.brk);
    }
    UpdateFill();
}

void PlayerController::PickHorn() {
    const int i = host::Runtime::Current().prefs().GetInt("ParapapID", parapapID);
    const auto& tunes = SaveLoad::data ? SaveLoad::data->klaksonUnlocked : std::nullopt;
    // The preference counts from 0 and the sound names from 1: an unlocked index 2 makes Honking
    // play "Par_3". A locked or unknown index falls back to 1.
    if (tunes && tunes->InRange(i) && (*tunes)[static_cast<size_t>(i)])
        parapapID = i + 1;
    else
        parapapID = 1;
}

void PlayerController::Update() {
    CarControl* c = car.get();
    if (!c) return;
    if (RunState::GameState == eGameState::STATE_PAUSE) return;
    if (RunState::GameState == eGameState::STATE_OVER) c->speed = 0.0f;  // stands still on the game-over screen

    // isBrake remembers the last frame's state, so each sound starts once at the change and not on
    // every frame of braking.
    if (isBrake && c->verticalInput >= 0.0f) {
        isBrake = false;
        host::Audio::Stop("Brake", 0.5f);
        host::Audio::Play("AfterBrake");
    } else if (!isBrake && c->verticalInput < 0.0f) {
        isBrake = true;
        host::Audio::Play("Brake");
    }

    if (c->horizontalInput != 0.0f) {
        const float sign = c->horizontalInput > 0.0f ? 1.0f : -1.0f;
        // Speed() stands first and therefore advances the car's speed on each frame with steering
        // held, even when no drift follows; moving it behind the other tests would change the
        // acceleration. lastHori requires the opposite direction from the last drift, so holding
        // one side sounds once.
        if (c->Speed() > kDriftSpeed && !isDrift && lastHori != sign) StartCoroutine(Drift());
    }

    // Clearing crashedLast first marks fuel as the cause if this step empties the bar. The health
    // test stops further drain once it is empty.
    if (TutorialState::finishTut && health > 0.0f && RunMode::MODE == eGameMode::FUEL) {
        crashedLast = false;
        ReduceHealth(kFuelPerFrame);
    }

    if (engine) {
        const float limit = c->GearLimit(c->currentGear);
        // Pitch follows how far the speed has come towards the gear's limit: 20 of 40 gives 0.5
        // before the gain, which is left out during an upshift. An empty gear table has an
        // infinite limit and gives 0.
        float target = limit != 0.0f ? c->speed / limit : 0.0f;
        if (!c->isChangeGear) target *= kEnginePitchGain;
        const float step = host::Time::deltaTime();
        const float diff = target - engine->pitch;
        // Moves by at most the frame time, so a pitch change of 1 takes a second, and lands
        // exactly on the target instead of swinging around it.
        engine->pitch = std::fabs(diff) <= step ? target : engine->pitch + (diff > 0.0f ? step : -step);
    }
}

host::Routine PlayerController::Drift() {
    isDrift = true;
    CarControl* c = car.get();
    // Recorded before the wait, so it holds the direction that began the drift even if the player
    // steers back meanwhile.
    lastHori = c && c->horizontalInput > 0.0f ? 1.0f : -1.0f;
    host::Audio::Play("Brake", 0.5f);
    co_await host::Wait(0.5f);
    host::Audio::Stop("Brake", 0.3f);
    isDrift = false;
}

void PlayerController::UpdateFill() {
    if (healthBar) healthBar->fillAmount = maxHealth > 0.0f ? health / maxHealth : 0.0f;
}

void PlayerController::ReduceHealth(float i) {
    // The upper bound is kept at 0 or more because std::clamp is undefined when its bounds are
    // reversed.
    health = std::clamp(health - i, 0.0f, std::max(maxHealth, 0.0f));
    UpdateFill();
    if (health <= 0.0f) {
        // a run that is already over is not ended a second time
        if (RunState::GameState == eGameState::STATE_OVER) return;
        UIManager* ui = UIManager::Instance.get();
        // An available offer takes the place of the game over: the return leaves the engine sound
        // playing and the run's state unchanged here.
        if (ui && !ui->isOfferRevive && AdMobController::IsRewardAvailable()) {
            ui->ReviveOffer();
            return;
        }
        if (engine) engine->Stop();
        RunOver::GameOver();
    } else if (maxHealth > 0.0f && health / maxHealth <= kBlinkShare) {
        if (healthAnim) healthAnim->Play(kHealthLowState);
    }
}

// The state names must be the ones that ReduceHealth, RefillHealth and VehicleCrash play.
void PlayerController::DescribeHealthBar(host::Animator& bar) {
    bar.motions = {{kHealthLowState, host::WidgetMotion::RedPulse},
                   {kHealthRefillState, host::WidgetMotion::GreenSwell},
                   {kHealthCrashState, host::WidgetMotion::RedShake}};
}

void PlayerController::RefillHealth(float i) {
    if (healthAnim) healthAnim->Play(kHealthRefillState);
    health = std::clamp(health + i, 0.0f, std::max(maxHealth, 0.0f));
    UpdateFill();
}

void PlayerController::ShakeCamera() {
    // drawing only: the renderer shakes the view; less motion asks for none
    if (!AccessibilityOptions::ReduceMotion()) host::RenderSettings::Current().cameraShake = 1.0f;
}

// A vehicle costs health once: while crashName still holds its name, or at low speed, the contact
// only scratches. The caller has already checked that collision.gameObject is set.
void PlayerController::VehicleCrash(const host::Collision& collision, bool shake) {
    CarControl* c = car.get();
    const std::string& other = collision.gameObject->name;
    if (c && c->Speed() > kCrashSpeed && other != crashName) {
        crashName = other;
        // Set before ReduceHealth, which can end the run within the call.
        crashedLast = true;
        ShakeCamera();
        // The last point goes the same way as an explosive hit: from 3, two crashes leave 1 and
        // the third plays "Explode" and empties the bar.
        if (other.find("Pertamina") != std::string::npos || health == 1.0f) {
            host::Audio::Play("Explode");
            ReduceHealth(maxHealth);
        } else {
            host::Audio::Play("Crash");
            if (shake && healthAnim) healthAnim->Play(kHealthCrashState);
            ReduceHealth(1.0f);
        }
    } else {
        host::Audio::Play("Scratch");
    }
}

void PlayerController::OnCollisionEnter(const host::Collision& collision) {
    if (!collision.gameObject) return;
    if (collision.gameObject->CompareTag("Vehicle")) {
        // Restarts the delay, so the name is forgotten only after kResetCrashDelay without a new
        // vehicle contact.
        CancelInvoke("ResetCrash");
        // Without contact points the zero normal matches neither slowdown below.
        const glm::vec3 n = collision.contacts.empty() ? glm::vec3(0.0f) : collision.contacts[0].normal;

        if (RunMode::MODE != eGameMode::RUSH) {  // in the rush mode contacts cost no health
            const std::string& other = collision.gameObject->name;
            // Positive x is the oncoming half, as in CarControl::OnEnable. A repeated contact with
            // the same vehicle goes to VehicleCrash instead, which then only plays "Scratch".
            if (RunMode::MODE == eGameMode::TWO_WAY && collision.gameObject->transform().position().x > 0.0f &&
                other != crashName) {
                crashName = other;  // head-on: the health ends at any speed
                crashedLast = true;
                ShakeCamera();
                ReduceHealth(maxHealth);
            } else {
                VehicleCrash(collision, true);
            }
        }

        // Slowed after the health step, because VehicleCrash compares the speed at impact with
        // kCrashSpeed. From 60, a hit straight from behind leaves 30 and one with a sideways
        // normal 48.
        if (CarControl* c = car.get()) {
            if (n.x == 0.0f && n.z == -1.0f)
                c->speed *= 0.5f;  // straight into the back of it
            else if (n.x != 0.0f)
                c->speed *= 0.8f;
        }
        Invoke("ResetCrash", kResetCrashDelay, [this] { ResetCrash(); });
    } else if (collision.gameObject->CompareTag("Separator")) {
        // one sound per scrape along the road's edge, however often its contacts begin
        // (each road piece has its own separator; the bus's box turns as it steers)
        CarControl* c = car.get();
        if (!c || c->TakeScrapeStart()) host::Audio::Play("BorderCrash");
    }
}

// From here on the same vehicle can cost health again.
void PlayerController::ResetCrash() { crashName.clear(); }

void PlayerController::Honking() {
    // Cuts off a tune still playing, so that quick presses do not overlap.
    host::Audio::StopCategory("Parapap");
    host::Audio::Play("Par_" + std::to_string(parapapID));
    onParapap.Raise();
    onHorn.Raise(transform().position().z);
}

void PlayerController::ToggleSen(int i) {
    const int n = static_cast<int>(senLamp.size());
    if (n < 2 || i < 0 || i >= n) return;
    auto on = [this](int k) { return senLamp[static_cast<size_t>(k)] && senLamp[static_cast<size_t>(k)]->activeSelf(); };
    // Switching on one side puts the other out, so both being lit means the hazard lights;
    // pressing either side then ends them.
    if (on(0) && on(1)) {
        ToggleHazard();
        return;
    }
    host::GameObject* lamp = senLamp[static_cast<size_t>(i)].get();
    if (lamp) {
        lamp->SetActive(!lamp->activeSelf());
        // The neighbour wraps around: with two lamps, 0 puts out 1 and 1 puts out 0.
        if (lamp->activeSelf())
            if (host::GameObject* other = senLamp[static_cast<size_t>((i + 1) % n)].get()) other->SetActive(false);
    }
    RefreshIcons();
}

void PlayerController::ToggleHazard() {
    for (auto& lamp : senLamp) {
        if (!lamp) continue;
        lamp->SetActive(false);  // off first, so all lamps blink together
        lamp->SetActive(!isHazard);
    }
    // Flipped after the loop, so that all lamps get the same state.
    isHazard = !isHazard;
    RefreshIcons();
}

void PlayerController::RefreshIcons() {
    if (colors.size() < 2) return;
    // Starts false without lamps, and a null lamp counts as unlit, so the hazard icon lights only
    // when every lamp exists and is on.
    bool all = !senLamp.empty();
    for (size_t k = 0; k < senLamp.size(); ++k) {
        const bool lit = senLamp[k] && senLamp[k]->activeSelf();
        all = all && lit;
        if (k < senImage.size() && senImage[k]) senImage[k]->color = colors[lit ? 1 : 0];
    }
    if (hazardImage) hazardImage->color = colors[all ? 1 : 0];
}

// Statics outlive the scene's objects; clearing them drops the old player and its listeners before
// another run of the program's state.
void PlayerController::ResetStatics() {
    _Instance.reset();
    onParapap.Clear();
    onSuccessParapap.Clear();
    onHorn.Clear();
}
