#pragma once
// The runtime owns all host state: scenes, time, timers and routines, preferences, files,
// input, physics, UI, audio and HTTP. Static facades (Time, Prefs, Random, Clock) read
// the current runtime, so every test builds a fresh one.
#include "host/ControlBindings.h"
#include "host/Object.h"
#include "host/Routine.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace host {

class PrefStore;
class DataDir;
class PhysicsWorld;
class UiSystem;
class AudioSystem;
class HttpClient;
class AnalyticsService;
class PlayGamesClient;
class ShareService;
class ScreenCapture;
class NotificationService;
class WebAddressOpener;
class AdvertisingProvider;
class MainThreadQueue;
class ControlPresser;

class Scene {
public:
    Scene(std::string name, int buildIndex, bool live) : name_(std::move(name)), buildIndex_(buildIndex), live_(live) {}
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool live() const { return live_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

private:
    friend class Runtime;
    friend class GameObject;
    std::string name_;
    int buildIndex_;
    bool live_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// A background scene load whose activation waits until allowed.
struct AsyncLoad {
    std::string scene;
    bool allowSceneActivation = false;
    bool isDone = false;
    float progress() const { return isDone ? 1.0f : 0.9f; }
};

enum class PointerPhase { Down, Move, Up };
struct PointerEvent {
    int id = 0;  // mouse 0, touches 1.. (or the platform's finger id)
    PointerPhase phase = PointerPhase::Down;
    glm::vec2 position{0.0f};  // window pixels, origin bottom-left
};

// The kind of device the player used last (on-screen hints name its keys or buttons).
enum class InputDevice { Pointer, Keyboard, Gamepad };

// Device input as the game reads it: keys by name ("M", "Escape", "Space"...), pointers,
// the accelerometer, the back key (Escape).
class Input {
public:
    InputDevice lastDevice = InputDevice::Pointer;
    bool GetKeyDown(const std::string& key) const { return down_.count(key) > 0; }
    bool GetKey(const std::string& key) const { return held_.count(key) > 0; }
    bool AnyKeyDown() const { return !down_.empty(); }
    glm::vec3 acceleration{0.0f, 0.0f, -1.0f};
    // A motion sensor reports `acceleration` (a phone's, a controller's; a headless run's
    // script stands for one): the game offers tilt steering only then.
    bool motionSensor = false;
    glm::vec2 screenSize{1280.0f, 720.0f};

    // Fed by the platform layer or a headless script before the frame runs.
    void PressKey(const std::string& key) {
        if (OfferCapture(BindingDevice::Keyboard, key)) return;
        down_.insert(key);
        held_.insert(key);
    }
    void ReleaseKey(const std::string& key) { held_.erase(key); }
    void QueuePointer(const PointerEvent& e) { pointers_.push_back(e); }
    std::vector<PointerEvent> TakePointerEvents() { return std::exchange(pointers_, {}); }
    // Text typed since the last frame (UTF-8), for the focused text field.
    void TypeText(const std::string& utf8) { typed_ += utf8; }
    const std::string& typedText() const { return typed_; }
    // A page that rebinds a control asks for the next key or pad button pressed: it reaches
    // nothing else (no control, no popup, no back key) and waits in TakeCaptured().
    struct Captured {
        BindingDevice device;
        std::string name;
    };
    void CaptureNext() {
        capturing_ = true;
        captured_.reset();
    }
    void CancelCapture() { capturing_ = false; }
    bool capturing() const { return capturing_; }
    // Every press of a key or pad button is offered here first; true when it was taken.
    bool OfferCapture(BindingDevice device, const std::string& name) {
        if (!capturing_ || name.empty()) return false;
        capturing_ = false;
        captured_ = Captured{device, name};
        return true;
    }
    std::optional<Captured> TakeCaptured() { return std::exchange(captured_, std::nullopt); }

    void EndFrame() {
        down_.clear();
        typed_.clear();
    }

private:
    std::set<std::string> down_, held_;
    bool capturing_ = false;
    std::optional<Captured> captured_;
    std::vector<PointerEvent> pointers_;
    std::string typed_;
};

class Runtime {
public:
    struct Options {
        std::filesystem::path dataDir;    // empty: the user's default
        std::filesystem::path configDir;  // empty: the user's default
        uint64_t seed = 0;                // 0: from the clock
        std::optional<std::chrono::system_clock::time_point> clock;  // local clock start, if fixed
        bool headless = true;
    };
    using SceneBuilder = std::function<void(Runtime&)>;

    explicit Runtime(Options options);
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* CurrentOrNull();

    // ---- frame loop
    // One frame of `dt` seconds: input → fixed steps (physics callbacks, then collisions) →
    // per-frame → due timers and routines → after-frame → render → end of frame → removals.
    void Step(float dt);
    void SetRenderCallback(std::function<void()> render) { render_ = std::move(render); }
    // Called with the scene about to be replaced by a scene load, while its objects are
    // all still there.
    void SetSceneLeaveCallback(std::function<void(const Scene&)> leave) { sceneLeave_ = std::move(leave); }
    void Focus(bool hasFocus);  // the application gained or lost focus
    void Quit();                // quit callbacks; `quitRequested` set
    bool quitRequested = false;

    float deltaTime() const { return inFixed_ ? fixedDeltaTime : frameDelta_; }
    float frameDeltaTime() const { return frameDelta_; }
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.1f;  // catch-up bound: at most this much physics per frame
    double time() const { return time_; }
    double fixedTime() const { return fixedTime_; }
    long long frameCount() const { return frameCount_; }
    int targetFrameRate = 60;

    // ---- objects
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // A template never gets callbacks. One made while a scene is being built belongs to
    // that scene and goes when the scene is replaced; one made otherwise lasts as long as
    // the runtime.
    GameObject* CreateTemplate(std::string name, GameObject* parent = nullptr);
    GameObject* Clone(const GameObject& original, GameObject* parent, const glm::vec3* position,
                      const glm::quat* rotation);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject* object);
    Scene& activeScene() { return *activeScene_; }
    // Scenes loaded so far (a run loaded again counts again): a change is a scene change.
    uint64_t sceneLoads() const { return sceneLoads_; }
    Scene& persistentScene() { return persistent_; }
    Scene& templateScene() { return templates_; }
    const std::vector<Component*>& liveComponents() const { return live_; }
    template <class F>
    void ForEachLiveRoot(F&& f) {
        for (auto& r : activeScene_->roots_) f(r.get());
        for (auto& r : persistent_.roots_) f(r.get());
    }
    GameObject* Find(std::string_view name);
    GameObject* FindWithTag(std::string_view tag);

    // While a build is open, components added are woken (created, activated) only when the
    // outermost build closes, so builders can set fields first.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();

    // ---- timers and routines
    void AddTimer(Component* owner, const std::string& name, float delay, float period, std::function<void()> fn);
    void CancelTimer(const Component* owner, const std::string& name);
    void CancelTimers(const Component* owner);
    bool HasTimer(const Component* owner, const std::string& name) const;
    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component* owner);
    size_t RoutineCount() const { return routines_.size(); }

    // ---- scenes
    void RegisterScene(const std::string& name, int buildIndex, SceneBuilder builder);
    // Replaces the current scene at the end of this frame (or now, outside a frame).
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
    bool HasScene(const std::string& name) const;
    int SceneCount() const { return static_cast<int>(sceneRegistry_.size()); }
    std::vector<std::string> SceneNames() const;  // in the order they were registered

    // ---- services
    Input input;
    // The player's keys and pad buttons for the scene's controls (the game sets the map).
    ControlBindings bindings;
    PrefStore& prefs();
    DataDir& data();
    PhysicsWorld& physics();
    UiSystem& ui();
    AudioSystem& audio();
    HttpClient& http();
    // Outside services; each has an in-memory stand-in until the platform installs its own.
    AnalyticsService& analytics();
    void SetAnalytics(std::unique_ptr<AnalyticsService> service);
    // The game-services client; its callbacks come through mainThread(). Without one
    // installed, no service is available.
    PlayGamesClient& playGames();
    void SetPlayGames(std::unique_ptr<PlayGamesClient> client);
    // Sharing a picture (stand-in: records the requests), reading the screen (stand-in:
    // there is none) and local notifications (stand-in: records them).
    ShareService& share();
    void SetShare(std::unique_ptr<ShareService> service);
    ScreenCapture& screen();
    void SetScreen(std::unique_ptr<ScreenCapture> capture);
    NotificationService& notifications();
    void SetNotifications(std::unique_ptr<NotificationService> service);
    WebAddressOpener& webAddresses();
    void SetWebAddressOpener(std::unique_ptr<WebAddressOpener> opener);
    AdvertisingProvider& adverts();
    void SetAdverts(std::unique_ptr<AdvertisingProvider> provider);
    // Callbacks of outside services, run on this thread at the start of every frame (after
    // the HTTP client has moved its transfers on).
    MainThreadQueue& mainThread();
    const Options& options() const { return options_; }

    // random: integers from [a, b), floats from [a, b]
    int RandomRange(int a, int b);
    float RandomRange(float a, float b);
    float RandomValue() { return RandomRange(0.0f, 1.0f); }
    void Seed(uint64_t seed) {
        rng_.seed(seed);
        lookRng_.seed(seed ^ 0x5ca1ab1e5ca1ab1eull);
    }
    // A draw for the look of the game alone (the sky): its own stream of the same seed, so
    // what is drawn for the look never shifts the draws of play.
    int LookRange(int a, int b);

    // local clock
    std::chrono::system_clock::time_point Now() const;
    void SetClock(std::chrono::system_clock::time_point now);

    // Hooks for the components' bookkeeping (called by GameObject and Component).
    void OnComponentAttached(Component* c);
    void OnActiveChanged(GameObject* object);
    void OnEnabledChanged(Component* c);
    void OnReparented(GameObject* object, GameObject* oldParent);

    // The components that press a scene's controls for the devices (ControlPresser),
    // listed by themselves while they are active and enabled; the first listed one that
    // still is, or null.
    void AddControlPresser(Component* component, ControlPresser* presser);
    void RemoveControlPresser(const Component* component);
    ControlPresser* controlPresser() const;

private:
    struct Timer {
        Component* owner;
        std::weak_ptr<ObjectLife> life;
        std::string name;
        double due;
        float period;  // < 0: once
        std::function<void()> fn;
        unsigned long long id;
    };
    struct RunningRoutine {
        RoutineId id;
        Component* owner;
        std::weak_ptr<ObjectLife> life;
        Routine::Handle handle;
        double resumeAt = 0;
    };
    struct SceneEntry {
        std::string name;
        int buildIndex;
        SceneBuilder builder;
    };

    void Wake(GameObject* object);
    void WakeComponent(Component* c);
    void Activate(Component* c);
    void Deactivate(Component* c);
    void RunStarts();
    void RunFixedStep();
    void RunTimers();
    void ResumeRoutines(bool endOfFrame);
    void Advance(RunningRoutine& r);
    void FlushDestroyed();
    void DestroyTree(GameObject* object);
    void DoLoadScene(const SceneEntry& entry);
    void FlushSceneLoads();
    void Unregister(Component* c);
    void StopRoutinesInTree(GameObject* object);
    template <class F>
    void ForEachHooked(int hook, F&& f);

    Options options_;
    Runtime* previous_ = nullptr;
    std::function<void()> render_;
    std::function<void(const Scene&)> sceneLeave_;

    float frameDelta_ = 0.0f;
    double time_ = 0.0;
    double fixedTime_ = 0.0;
    double accumulator_ = 0.0;
    long long frameCount_ = 0;
    bool inFixed_ = false;
    bool inFrame_ = false;

    Scene persistent_{"DontDestroyOnLoad", -1, true};
    Scene templates_{"Templates", -1, false};
    std::unique_ptr<Scene> activeScene_;
    uint64_t sceneLoads_ = 0;
    std::vector<Component*> live_;  // registered components, in creation order; null = removed
    std::vector<Component*> hooked_[3];  // those of live_ with FixedUpdate, Update, LateUpdate, in the same order
    std::vector<Component*> pendingStart_;
    std::vector<Component*> pendingWake_;
    std::vector<GameObject*> pendingObjectDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    int buildDepth_ = 0;
    int wakeDepth_ = 0;  // inside EndBuild's waking of components
    bool liveDirty_ = false;

    std::vector<std::pair<Ref<Component>, ControlPresser*>> pressers_;
    bool buildingScene_ = false;                 // inside a scene builder
    std::vector<Ref<GameObject>> sceneTemplates_;  // template roots of the active scene

    std::vector<Timer> timers_;
    unsigned long long nextTimerId_ = 1;
    std::vector<RunningRoutine> routines_;
    unsigned long long nextRoutineId_ = 1;

    std::vector<SceneEntry> sceneRegistry_;
    std::optional<SceneEntry> pendingLoad_;
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;

    std::mt19937_64 rng_;
    std::mt19937_64 lookRng_;
    std::chrono::system_clock::time_point clockBase_;
    double clockBaseGameTime_ = 0.0;
    bool clockFixed_ = false;

    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<DataDir> data_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<AnalyticsService> analytics_;
    std::unique_ptr<PlayGamesClient> playGames_;
    std::unique_ptr<ShareService> share_;
    std::unique_ptr<ScreenCapture> screen_;
    std::unique_ptr<NotificationService> notifications_;
    std::unique_ptr<WebAddressOpener> webAddresses_;
    std::unique_ptr<MainThreadQueue> mainThread_;
    std::unique_ptr<AdvertisingProvider> adverts_;
};

// RAII build scope on the current runtime.
class BuildScope {
public:
    BuildScope() { Runtime::Current().BeginBuild(); }
    ~BuildScope() { Runtime::Current().EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// Facades that read like the game's description of time and randomness.
struct Time {
    static float deltaTime() { return Runtime::Current().deltaTime(); }
    static float fixedDeltaTime() { return Runtime::Current().fixedDeltaTime; }
    static double time() { return Runtime::Current().time(); }
    static long long frameCount() { return Runtime::Current().frameCount(); }
};
struct Random {
    static int Range(int a, int b) { return Runtime::Current().RandomRange(a, b); }
    static float Range(float a, float b) { return Runtime::Current().RandomRange(a, b); }
    static float value() { return Runtime::Current().RandomValue(); }
};

template <class T>
T* FindObjectOfType() {
    for (Component* c : Runtime::Current().liveComponents())
        if (c && c->gameObject()->activeInHierarchy())
            if (auto* t = ComponentCast<T>(c)) return t;
    return nullptr;
}
template <class T>
void FindObjectsOfType(std::vector<T*>& out) {
    for (Component* c : Runtime::Current().liveComponents())
        if (c && c->gameObject()->activeInHierarchy())
            if (auto* t = ComponentCast<T>(c)) out.push_back(t);
}

}  // namespace host
