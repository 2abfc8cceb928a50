/*
 * Keeps the scenes' objects and drives them through frames. Step advances game time, then runs
 * input, starts, fixed steps, updates, timers, routines and rendering, and last of all removals
 * and scene loads, so objects queued for removal stay in memory while callbacks run. Components
 * enter through OnComponentAttached, which lists them and wakes them, at once or when the
 * outermost build closes, and leave through Unregister. Lists that callbacks may change are walked
 * by index, by id or as a swapped-out batch, with removed component slots set to null until
 * FlushDestroyed compacts them. Services are created on first use, so Step passes over those that
 * were never asked for.
 */
#include "host/Runtime.h"

#include "host/Adverts.h"
#include "host/Analytics.h"
#include "host/PlayGames.h"
#include "host/Audio.h"
#include "host/Files.h"
#include "host/Http.h"
#include "host/Log.h"
#include "host/Notifications.h"
#include "host/Physics.h"
#include "host/StaticResets.h"
#include "host/PrefStore.h"
#include "host/Share.h"
#include "host/Ui.h"
#include "host/WebAddress.h"

#include <algorithm>
#include <unordered_map>

namespace host {

namespace {
// The innermost live runtime. Each one remembers its predecessor in previous_, so nested runtimes
// form a stack.
Runtime* g_current = nullptr;
// Game time is a sum of float frame times; a timer due within this much counts as due.
constexpr double kTimeSlack = 1e-5;
}

Runtime::Runtime() : Runtime(Options{}) {}

// previous_ is read in the initializer list, before the body makes this runtime the current one.
Runtime::Runtime(Options options) : options_(std::move(options)), previous_(g_current) {
    g_current = this;
    // the first runtime of a process (or of a test) starts from the game's statics as a new
    // process has them; one made inside another leaves them to the one around it
    if (!previous_) StaticReset::ResetAll();
    activeScene_ = std::make_unique<Scene>("Untitled", -1, true);
    // A seed of 0 asks std::random_device for one, so such a run draws differently each time; any
    // other seed makes the draws repeatable.
    const uint64_t seed = options_.seed ? options_.seed : std::random_device{}();
    rng_.seed(seed);
    // The xor gives the second generator a different start from the same seed, so one number still
    // fixes both streams.
    lookRng_.seed(seed ^ 0x5ca1ab1e5ca1ab1eull);
    if (options_.clock) SetClock(*options_.clock);
}

// Makes this runtime current while it is torn down, because the OnDestroy callbacks of its objects
// may go through Runtime::Current(). Objects go before the services they may still use.
Runtime::~Runtime() {
    Runtime* saved = g_current;
    g_current = this;
    // Reads the list afresh on each round, so a root that an OnDestroy callback adds to the same
    // scene is removed as well.
    auto clear = [this](Scene& s) {
        while (!s.roots_.empty()) DestroyImmediate(s.roots_.back().get());
    };
    clear(*activeScene_);
    clear(persistent_);
    clear(templates_);
    // A suspended coroutine frees its frame and its locals only when its handle is destroyed, and
    // the vector holds bare handles.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    timers_.clear();
    playGames_.reset();  // it may use the HTTP client
    http_.reset();
    audio_.reset();
    ui_.reset();
    physics_.reset();
    // If this runtime was the current one, the one around it takes over; if another was current,
    // that one stays so.
    g_current = saved == this ? previous_ : saved;
}

// Needs a live runtime, since it dereferences the pointer unchecked. Code that may run without one
// asks CurrentOrNull and tests the result.
Runtime& Runtime::Current() { return *g_current; }
Runtime* Runtime::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------- services

PrefStore& Runtime::prefs() {
    // An empty directory in the options selects the default one. The choice is made at the first
    // call and kept for the life of the runtime.
    if (!prefs_)
        prefs_ = std::make_unique<PrefStore>(options_.configDir.empty() ? PrefStore::DefaultConfigDir()
                                                                         : options_.configDir);
    return *prefs_;
}
DataDir& Runtime::data() {
    if (!data_) data_ = std::make_unique<DataDir>(options_.dataDir.empty() ? DataDir::DefaultDir() : options_.dataDir);
    return *data_;
}
// Asking for the world creates it, and from then on every fixed step also steps it. Code that only
// wants to know whether there is one tests physics_ instead.
PhysicsWorld& Runtime::physics() {
    if (!physics_) physics_ = std::make_unique<PhysicsWorld>(*this);
    return *physics_;
}
UiSystem& Runtime::ui() {
    if (!ui_) ui_ = std::make_unique<UiSystem>(*this);
    return *ui_;
}
AudioSystem& Runtime::audio() {
    if (!audio_) audio_ = std::make_unique<AudioSystem>(*this);
    return *audio_;
}
HttpClient& Runtime::http() {
    if (!http_) http_ = std::make_unique<HttpClient>();
    return *http_;
}

AnalyticsService& Runtime::analytics() {
    if (!analytics_) analytics_ = std::make_unique<RecordingAnalytics>();
    return *analytics_;
}
void Runtime::SetAnalytics(std::unique_ptr<AnalyticsService> service) { analytics_ = std::move(service); }
PlayGamesClient& Runtime::playGames() {
    if (!playGames_) playGames_ = std::make_unique<UnavailablePlayGames>(mainThread());
    return *playGames_;
}
void Runtime::SetPlayGames(std::unique_ptr<PlayGamesClient> client) { playGames_ = std::move(client); }
ShareService& Runtime::share() {
    if (!share_) share_ = std::make_unique<RecordingShare>();
    return *share_;
}
void Runtime::SetShare(std::unique_ptr<ShareService> service) { share_ = std::move(service); }
ScreenCapture& Runtime::screen() {
    if (!screen_) screen_ = std::make_unique<NoScreen>();
    return *screen_;
}
void Runtime::SetScreen(std::unique_ptr<ScreenCapture> capture) { screen_ = std::move(capture); }
NotificationService& Runtime::notifications() {
    if (!notifications_) notifications_ = std::make_unique<RecordingNotifications>();
    return *notifications_;
}
void Runtime::SetNotifications(std::unique_ptr<NotificationService> service) { notifications_ = std::move(service); }

WebAddressOpener& Runtime::webAddresses() {
    if (!webAddresses_) webAddresses_ = std::make_unique<RecordingWebAddressOpener>();
    return *webAddresses_;
}
void Runtime::SetWebAddressOpener(std::unique_ptr<WebAddressOpener> opener) { webAddresses_ = std::move(opener); }

MainThreadQueue& Runtime::mainThread() {
    if (!mainThread_) mainThread_ = std::make_unique<MainThreadQueue>();
    return *mainThread_;
}
AdvertisingProvider& Runtime::adverts() {
    // Holds on to the order of lifetimes too: adverts_ is declared after mainThread_ in the class,
    // so it is destroyed before the queue it was given.
    if (!adverts_) adverts_ = std::make_unique<ScriptedAdverts>(mainThread());
    return *adverts_;
}
void Runtime::SetAdverts(std::unique_ptr<AdvertisingProvider> provider) { adverts_ = std::move(provider); }

// The upper end is excluded: (0, 3) gives 0, 1 or 2. An empty or reversed range returns a without
// drawing, so it doesn't shift the later draws.
int Runtime::RandomRange(int a, int b) {
    if (b <= a) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(rng_);
}
// Same range rules as RandomRange, but drawn from lookRng_, which leaves the sequence of rng_
// untouched.
int Runtime::LookRange(int a, int b) {
    if (b <= a) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(lookRng_);
}
float Runtime::RandomRange(float a, float b) {
    if (b <= a) return a;
    // closed range: both ends can come out
    const double u = static_cast<double>(rng_() >> 11) / static_cast<double>((1ull << 53) - 1);
    // u keeps the top 53 bits of the draw, as many as a double holds exactly, divided by the
    // largest such value. All bits zero gives 0 and so a; all bits one gives 1 and so b.
    return static_cast<float>(a + (b - a) * u);
}

// Without a set clock this is the system's time. With one, it moves with game time: set at game
// time 5.0 and read at 7.5, it gives the set time plus 2.5 seconds, however long that really took.
std::chrono::system_clock::time_point Runtime::Now() const {
    if (!clockFixed_) return std::chrono::system_clock::now();
    const auto elapsed = std::chrono::duration<double>(time_ - clockBaseGameTime_);
    return clockBase_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}
// Notes the game time of the call as well, so the clock runs on from the given moment and not from
// the start of the runtime.
void Runtime::SetClock(std::chrono::system_clock::time_point now) {
    clockFixed_ = true;
    clockBase_ = now;
    clockBaseGameTime_ = time_;
}

// ---------------------------------------------------------------- frame loop

void Runtime::Step(float dt) {
    // Game time never runs backwards; a negative step counts as a frame of no length.
    if (dt < 0.0f) dt = 0.0f;
    // From here to the end of the frame, Destroy and LoadScene only queue their work. Callbacks
    // can therefore remove their own object or leave the scene while lists are being walked.
    inFrame_ = true;
    frameDelta_ = dt;
    time_ += dt;
    ++frameCount_;

    // Polled before the queue is drained, so a callback that a finished transfer posts can still
    // run in this frame.
    if (http_) http_->Poll();
    if (mainThread_) mainThread_->Drain();
    if (input.observer) input.observer->InputPhase();
    // Without a UI the events are taken and dropped, otherwise they would pile up and all reach a
    // UI created later.
    if (ui_) ui_->ProcessPointers(input.TakePointerEvents());
    else input.TakePointerEvents();
    if (ui_ && !(adverts_ && adverts_->FullScreenShown())) ui_->ProcessKeys(input);  // an advert takes the keys

    // Components activated since the last frame get Start before their first FixedUpdate.
    RunStarts();
    // Fixed steps use up whole portions of the collected time and leave the rest for later frames.
    // With steps of 0.02, a frame of 0.05 runs two and keeps 0.01; a second such frame makes 0.06
    // and runs three. A frame of 0.5 counts as 0.1 and runs five.
    accumulator_ += std::min(dt, maximumDeltaTime);
    // The slack lets a step run when float rounding leaves the sum a hair short. The loop ends
    // only through the subtraction below, so fixedDeltaTime must stay clearly above the slack.
    while (accumulator_ >= fixedDeltaTime - kTimeSlack) {
        accumulator_ -= fixedDeltaTime;
        RunFixedStep();
    }
    // Whatever the fixed steps activated is started now, so it takes part in this frame's Update.
    RunStarts();

    ForEachHooked(1, [](Component& c) { c.Update(); });
    RunTimers();
    // This pass takes routines waiting for seconds or for the next frame; the pass after rendering
    // takes those waiting for the end of the frame.
    ResumeRoutines(false);
    ForEachHooked(2, [](Component& c) { c.LateUpdate(); });
    if (audio_) audio_->Update(dt);
    if (render_) render_();
    ResumeRoutines(true);

    // Removals come before scene loads, and both while inFrame_ is still set. A destroy or load
    // requested by the new scene's Awake therefore waits for the end of the next frame.
    FlushDestroyed();
    FlushSceneLoads();
    // Clears the keys pressed and the text typed in this frame; held keys stay until they are
    // released.
    input.EndFrame();
    inFrame_ = false;
}

void Runtime::RunFixedStep() {
    // While this is set, deltaTime() returns fixedDeltaTime, so the same movement code works in
    // FixedUpdate and in Update.
    inFixed_ = true;
    ForEachHooked(0, [](Component& c) { c.FixedUpdate(); });
    if (physics_) physics_->Step();
    fixedTime_ += fixedDeltaTime;
    inFixed_ = false;
}

// Calls f on the components listed for one hook: 0 is FixedUpdate, 1 Update, 2 LateUpdate. It
// walks by index because a callback may attach components, which can move the vector's storage and
// would invalidate iterators.
template <class F>
void Runtime::ForEachHooked(int hook, F&& f) {
    const std::vector<Component*>& list = hooked_[hook];
    const size_t n = list.size();  // those added meanwhile wait for the next round
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // One attached and enabled in mid-frame stays out until RunStarts has given it Start.
        if (c && c->started_ && c->enabledCalled_ && !c->destroyed_) f(*c);
    }
}

// Start may activate further components, which land in the emptied pendingStart_; the outer loop
// goes on until none are left, so they start in the same call.
void Runtime::RunStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            // One disabled again before its turn is skipped here and queued afresh by Activate
            // when it is next enabled. The started_ test covers a component that was queued twice.
            if (!c || c->destroyed_ || c->started_ || !c->enabledCalled_) continue;
            // Set before the call, so a component that turns itself off and on inside Start isn't
            // queued a second time.
            c->started_ = true;
            c->Start();
        }
    }
}

void Runtime::Focus(bool hasFocus) {
    if (input.observer) input.observer->Focus(hasFocus);
    // The count is taken first, so components that a callback adds aren't told of this change.
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]; c && c->enabledCalled_ && !c->destroyed_) c->OnApplicationFocus(hasFocus);
}

// Unlike Focus, this also reaches components that are disabled at the moment, as long as their
// Awake has run.
void Runtime::Quit() {
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]; c && c->awoken_ && !c->destroyed_) c->OnApplicationQuit();
    quitRequested = true;
}

// ---------------------------------------------------------------- objects

GameObject* Runtime::CreateObject(std::string name, GameObject* parent) {
    // The new object belongs to its parent's child list or to the active scene's roots; the
    // returned pointer doesn't own it.
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        // A child takes its parent's scene, so an object made under a template is part of the
        // template scene too.
        raw->SetScene(parent->scene_);
        raw->UpdateActiveInHierarchy(parent->activeInHierarchy_);
        parent->children_.push_back(std::move(obj));
    } else {
        raw->SetScene(activeScene_.get());
        activeScene_->roots_.push_back(std::move(obj));
    }
    return raw;
}

// Templates sit in a scene whose live() is false. With a parent given, the object is an ordinary
// child and shares the parent's scene.
GameObject* Runtime::CreateTemplate(std::string name, GameObject* parent) {
    if (parent) return CreateObject(std::move(name), parent);
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    raw->SetScene(&templates_);
    templates_.roots_.push_back(std::move(obj));
    // Only roots are noted, since children go with them. DoLoadScene destroys the noted ones when
    // the scene is replaced.
    if (buildingScene_) sceneTemplates_.emplace_back(raw);
    return raw;
}

namespace {
// Copies the plain data of a single node, without components or children, and notes the pair in
// the map. The caller does the recursion.
std::unique_ptr<GameObject> CopyTree(const GameObject& src, std::unordered_map<const Object*, Object*>& map) {
    auto copy = std::make_unique<GameObject>(src.name);
    map[&src] = copy.get();
    copy->tag = src.tag;
    copy->layer = src.layer;
    copy->transform().localPosition = src.transform().localPosition;
    copy->transform().localRotation = src.transform().localRotation;
    copy->transform().localScale = src.transform().localScale;
    return copy;
}
}  // namespace

// Works in stages: copy the tree, turn inner references to the copies, hang the copy into its
// scene, place it, and only then wake it. Awake thus sees a complete object in its final place.
GameObject* Runtime::Clone(const GameObject& original, GameObject* parent, const glm::vec3* position,
                           const glm::quat* rotation) {
    // Leads from each original object and component to its copy, for the reference fixups below.
    std::unordered_map<const Object*, Object*> map;
    detail::CloneContext ctx;
    detail::CloneContext* saved = detail::CloneContext::Current();
    // Set only while the tree is being copied and put back afterwards, so a clone made inside
    // another clone's copying keeps its own list of fixups.
    detail::CloneContext::Current() = &ctx;

    // structure and components; components attach without waking
    std::function<std::unique_ptr<GameObject>(const GameObject&, GameObject*)> copyNode =
        [&](const GameObject& src, GameObject* newParent) {
            auto node = CopyTree(src, map);
            node->parent_ = newParent;
            node->activeSelf_ = src.activeSelf_;
            for (auto& c : src.components_) {
                std::unique_ptr<Component> cc = c->Clone();
                cc->typeNumber();  // while it is whole
                map[c.get()] = cc.get();
                cc->gameObject_ = node.get();
                node->components_.push_back(std::move(cc));
            }
            for (auto& ch : src.children_) node->children_.push_back(copyNode(*ch, node.get()));
            return node;
        };
    std::unique_ptr<GameObject> copy = copyNode(original, parent);
    detail::CloneContext::Current() = saved;
    // A reference into the copied tree is turned to the copy, along with its life token. One that
    // leads outside isn't in the map and stays: if a component of A refers to A's child B, the
    // copy refers to the new B, but a reference to some other object C still means C.
    for (const detail::RefFixup& f : ctx.fixups) {
        auto it = map.find(*f.target);
        if (it == map.end()) continue;
        *f.target = it->second;
        *f.life = it->second->life();
    }

    GameObject* raw = copy.get();
    Scene* scene = parent ? parent->scene_ : activeScene_.get();
    if (parent)
        parent->children_.push_back(std::move(copy));
    else
        activeScene_->roots_.push_back(std::move(copy));
    raw->SetScene(scene);
    raw->UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
    if (position) raw->transform().SetPosition(*position);
    if (rotation) raw->transform().SetRotation(*rotation);

    // A copy placed under a template is neither registered nor woken.
    if (scene->live()) {
        std::function<void(GameObject*)> reg = [&](GameObject* g) {
            for (auto& c : g->components_) OnComponentAttached(c.get());
            for (auto& ch : g->children_) reg(ch.get());
        };
        // register everything first, then wake, so a copy's components can find each other
        ++buildDepth_;
        reg(raw);
        // Wakes the copy now, or leaves it to the outer build if one is still open.
        EndBuild();
    }
    return raw;
}

// Lists a component once, then wakes it or queues it for the end of the build. The stored indexes
// let Unregister clear its slots without searching.
void Runtime::OnComponentAttached(Component* c) {
    if (!c->registered_) {
        c->registered_ = true;
        c->liveIndex_ = live_.size();
        live_.push_back(c);
        // Bit h stands for list h: a value of 5 has bits 0 and 2 set, so the component joins the
        // FixedUpdate and LateUpdate lists but not the Update one.
        const unsigned hooks = c->Hooks();
        for (int h = 0; h < 3; ++h)
            if (hooks & (1u << h)) {
                c->hookIndex_[h] = hooked_[h].size();
                hooked_[h].push_back(c);
            }
    }
    if (buildDepth_ > 0)
        pendingWake_.push_back(c);
    else
        WakeComponent(c);
}

// Closing an inner build only lowers the depth; the outermost close wakes everything that was
// collected.
void Runtime::EndBuild() {
    if (--buildDepth_ > 0) return;
    buildDepth_ = 0;
    // An object destroyed while its components wake (a second copy of a single-instance
    // component) goes once the batch is done, also outside a frame: the batch still
    // holds its components.
    ++wakeDepth_;
    while (!pendingWake_.empty()) {
        std::vector<Component*> batch;
        // Awake may open and close a build of its own, which fills and empties pendingWake_ while
        // this batch is being walked, so the batch has to be a separate vector.
        batch.swap(pendingWake_);
        for (Component* c : batch) WakeComponent(c);
    }
    if (--wakeDepth_ == 0 && !inFrame_) FlushDestroyed();
}

// An inactive object's components stay unwoken here; OnActiveChanged brings them back when the
// object becomes active.
void Runtime::WakeComponent(Component* c) {
    if (c->destroyed_ || !c->gameObject_->activeInHierarchy() || c->gameObject_->pendingDestroy_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    // Tested again because Awake itself may have disabled the component, deactivated its object or
    // destroyed it.
    if (c->enabled_ && c->gameObject_->activeInHierarchy() && !c->destroyed_) Activate(c);
}

// enabledCalled_ pairs OnEnable with OnDisable: each is called only when the flag changes, and the
// flag changes before the call, so repeated or nested requests do nothing.
void Runtime::Activate(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    c->OnEnable();
    if (!c->started_) pendingStart_.push_back(c);
}

void Runtime::Deactivate(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

// Collects the components of the whole subtree before calling any, since OnEnable and OnDisable
// may change the tree.
void Runtime::OnActiveChanged(GameObject* object) {
    std::vector<Component*> comps;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        for (auto& c : g->components_) comps.push_back(c.get());
        for (auto& ch : g->children_) collect(ch.get());
    };
    collect(object);
    for (Component* c : comps) {
        if (c->destroyed_) continue;
        // Asked anew for each component, as an earlier callback may have switched the object
        // again, and a child that is inactive itself stays so under an active parent.
        if (c->gameObject_->activeInHierarchy()) {
            if (!c->registered_) OnComponentAttached(c);
            else if (buildDepth_ > 0) pendingWake_.push_back(c);
            else WakeComponent(c);
        } else {
            Deactivate(c);
            // Deactivating an object ends its components' routines, while disabling a single
            // component in OnEnabledChanged leaves them running. Timers go on in both cases.
            StopRoutines(c);
        }
    }
}

namespace {
// Tells whether the object or one of its ancestors carries a Canvas; null, the parent of a root,
// gives false.
bool OnScreen(const GameObject* g) {
    for (; g; g = g->parent())
        if (g->GetComponent<Canvas>()) return true;
    return false;
}
}  // namespace

void Runtime::OnReparented(GameObject* object, GameObject* oldParent) {
    // only a move on or off a screen can change where its focus groups are drawn
    if (ui_ && (OnScreen(oldParent) || OnScreen(object))) ui_->NoteHierarchyChanged();
}

// Removing first keeps a component from being listed twice and moves one that is listed again to
// the end, behind the others in controlPresser's choice.
void Runtime::AddControlPresser(Component* component, ControlPresser* presser) {
    RemoveControlPresser(component);
    pressers_.emplace_back(component, presser);
}
void Runtime::RemoveControlPresser(const Component* component) {
    // Entries whose component is gone are swept out on the same pass.
    std::erase_if(pressers_, [&](const auto& p) { return !p.first || p.first.get() == component; });
}
ControlPresser* Runtime::controlPresser() const {
    for (const auto& [component, presser] : pressers_)
        if (component && component->isActiveAndEnabled()) return presser;
    return nullptr;
}

void Runtime::OnEnabledChanged(Component* c) {
    if (c->enabled_) {
        if (buildDepth_ > 0) pendingWake_.push_back(c);
        else WakeComponent(c);
    } else {
        Deactivate(c);
    }
}

void Runtime::Destroy(GameObject* object) {
    if (!object || object->pendingDestroy_) return;
    // Outside a frame and outside waking nothing is walking the lists, so the object goes at once.
    if (!inFrame_ && wakeDepth_ == 0) {
        DestroyImmediate(object);
        return;
    }
    // Marks the object so that a second Destroy is ignored and its components aren't woken any
    // more, though it stays in its tree until the flush.
    object->pendingDestroy_ = true;
    pendingObjectDestroy_.push_back(object);
}

void Runtime::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    if (!inFrame_) {
        // Goes through the queue even when removed at once, so both cases share the teardown in
        // FlushDestroyed.
        pendingComponentDestroy_.push_back(component);
        FlushDestroyed();
        return;
    }
    pendingComponentDestroy_.push_back(component);
}

// Takes a component out of every list without freeing it; the callers do that. Slots in live_ and
// hooked_ become null and aren't erased, because a loop further up may be counting through them.
void Runtime::Unregister(Component* c) {
    c->destroyed_ = true;
    if (c->registered_ && c->liveIndex_ < live_.size() && live_[c->liveIndex_] == c) {
        live_[c->liveIndex_] = nullptr;
        liveDirty_ = true;
    }
    if (c->registered_)
        for (int h = 0; h < 3; ++h)
            if (c->hookIndex_[h] < hooked_[h].size() && hooked_[h][c->hookIndex_[h]] == c) hooked_[h][c->hookIndex_[h]] = nullptr;
    c->registered_ = false;
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    std::replace(pendingWake_.begin(), pendingWake_.end(), c, static_cast<Component*>(nullptr));
    // RunStarts skips null entries but EndBuild passes each one straight to WakeComponent, so here
    // they have to go.
    std::erase_if(pendingWake_, [](Component* p) { return p == nullptr; });
    CancelTimers(c);
    StopRoutines(c);
}

void Runtime::DestroyTree(GameObject* object) {
    // every component of the tree is disabled and told first, then the objects go
    std::vector<Component*> comps;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        // Marking the whole tree first makes later Destroy calls on its objects do nothing and
        // stops WakeComponent from waking parts of it during the callbacks.
        g->pendingDestroy_ = true;
        for (auto& c : g->components_) comps.push_back(c.get());
        for (auto& ch : g->children_) collect(ch.get());
    };
    collect(object);
    for (Component* c : comps) Deactivate(c);
    for (Component* c : comps) {
        // OnDestroy is the counterpart of Awake, so a component that never woke doesn't get it.
        if (c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
    }
    for (Component* c : comps) Unregister(c);
}

void Runtime::DestroyImmediate(GameObject* object) {
    if (!object) return;
    DestroyTree(object);
    auto& from = object->parent_ ? object->parent_->children_ : object->scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == object) {
            // Taken out of the list before it is freed, so the list holds no half-destroyed entry
            // while the destructors run.
            std::unique_ptr<GameObject> doomed = std::move(*it);
            from.erase(it);
            doomed.reset();
            break;
        }
    // The object may have been queued as well; the null keeps a later flush from touching freed
    // memory.
    std::replace(pendingObjectDestroy_.begin(), pendingObjectDestroy_.end(), object, static_cast<GameObject*>(nullptr));
}

void Runtime::FlushDestroyed() {
    // OnDestroy may queue more removals, so this repeats until both queues are empty.
    while (!pendingObjectDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        std::vector<Component*> comps;
        comps.swap(pendingComponentDestroy_);
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            Deactivate(c);
            if (c->awoken_) {
                c->destroyed_ = true;
                c->OnDestroy();
            }
            Unregister(c);
            auto& list = c->gameObject_->components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == c) {
                    // Erasing the owning pointer frees the component, so this comes after its
                    // callbacks and after Unregister.
                    list.erase(it);
                    break;
                }
        }
        std::vector<GameObject*> objs;
        objs.swap(pendingObjectDestroy_);
        // a child destroyed along with its parent goes with the parent
        for (GameObject* o : objs) {
            if (!o) continue;
            // With a parent and its child both queued, destroying the parent frees the child too,
            // so the child is passed over and not destroyed a second time.
            bool underDoomedParent = false;
            for (GameObject* p = o->parent_; p; p = p->parent_)
                if (std::find(objs.begin(), objs.end(), p) != objs.end()) underDoomedParent = true;
            if (!underDoomedParent) DestroyImmediate(o);
        }
    }
    // Compacts the lists and renumbers what remains: [A, null, B] becomes [A, B] and B's index
    // goes from 2 to 1. Order is kept, and with it the order of callbacks.
    if (liveDirty_) {
        std::erase(live_, nullptr);
        for (size_t i = 0; i < live_.size(); ++i) live_[i]->liveIndex_ = i;
        for (int h = 0; h < 3; ++h) {
            std::erase(hooked_[h], nullptr);
            for (size_t i = 0; i < hooked_[h].size(); ++i) hooked_[h][i]->hookIndex_[h] = i;
        }
        liveDirty_ = false;
    }
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Scenes own whole trees by their roots, so asking for a child keeps its root and everything
    // under it.
    object = object->root();
    // Nothing to do for a tree that is already persistent, and templates stay where they are.
    if (object->scene_ == &persistent_ || !object->scene_->live()) return;
    auto& from = object->scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == object) {
            persistent_.roots_.push_back(std::move(*it));
            from.erase(it);
            break;
        }
    object->SetScene(&persistent_);
}

// Searches depth first, the active scene before the persistent one, and returns the first match or
// null. An inactive object hides its whole subtree from the search.
GameObject* Runtime::Find(std::string_view name) {
    GameObject* found = nullptr;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (found || !g->activeInHierarchy()) return;
        if (g->name == name) {
            found = g;
            return;
        }
        for (auto& ch : g->children_) walk(ch.get());
    };
    ForEachLiveRoot(walk);
    return found;
}

// Same walk and order as Find, but compares tags.
GameObject* Runtime::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (found || !g->activeInHierarchy()) return;
        if (g->tag == tag) {
            found = g;
            return;
        }
        for (auto& ch : g->children_) walk(ch.get());
    };
    ForEachLiveRoot(walk);
    return found;
}

// ---------------------------------------------------------------- timers and routines

void Runtime::AddTimer(Component* owner, const std::string& name, float delay, float period, std::function<void()> fn) {
    // A negative delay counts as 0. Adding a second timer of the same name keeps the first;
    // CancelTimer then removes both.
    timers_.push_back({owner, owner->life(), name, time_ + std::max(0.0f, delay), period, std::move(fn), nextTimerId_++});
}

void Runtime::CancelTimer(const Component* owner, const std::string& name) {
    std::erase_if(timers_, [&](const Timer& t) { return t.owner == owner && t.name == name; });
}
void Runtime::CancelTimers(const Component* owner) {
    std::erase_if(timers_, [&](const Timer& t) { return t.owner == owner; });
}
bool Runtime::HasTimer(const Component* owner, const std::string& name) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.owner == owner && t.name == name; });
}

void Runtime::RunTimers() {
    if (timers_.empty()) return;
    // fire in order of due time; a timer added by a callback waits for the next frame
    std::vector<std::pair<double, unsigned long long>> due;
    for (const Timer& t : timers_)
        if (t.due <= time_ + kTimeSlack) due.push_back({t.due, t.id});
    // Pairs compare by due time and then by id, so timers due at the same moment fire in the order
    // they were added.
    std::sort(due.begin(), due.end());
    for (auto& [when, id] : due) {
        // Looked up by id each time, since the callbacks before may have added or cancelled timers
        // and moved the entries. One cancelled meanwhile isn't found and doesn't fire.
        auto it = std::find_if(timers_.begin(), timers_.end(), [id = id](const Timer& t) { return t.id == id; });
        if (it == timers_.end()) continue;
        // The life token is tested first, because the owner pointer may be read only while the
        // owner exists.
        if (it->life.expired() || it->owner->destroyed_) {
            timers_.erase(it);
            continue;
        }
        // A copy, because the entry may be erased below or moved by what the callback does.
        std::function<void()> fn = it->fn;
        // A repeating timer counts on from its due time, not from now, so late frames don't add
        // up: due at 1.0 with period 0.5 and fired at 1.02, it is next due at 1.5. It fires at
        // most once a frame, and the small minimum keeps a period of 0 moving forward.
        if (it->period < 0.0f)
            timers_.erase(it);
        else
            it->due += std::max(it->period, 1e-4f);
        fn();
    }
}

// Takes over the coroutine and runs it at once up to its first wait. An empty routine gives a
// default id and is not listed.
RoutineId Runtime::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    RoutineId id{nextRoutineId_++};
    routines_.push_back({id, owner, owner->life(), h, 0.0});
    Advance(routines_.back());
    return id;
}

void Runtime::Advance(RunningRoutine& r) {
    // resuming may start routines (growing the vector), so work on a copy of the handle
    const RoutineId id = r.id;
    Routine::Handle h = r.handle;
    h.resume();
    // r may dangle after the resume, so the entry is found again by id before its next wait is
    // noted.
    for (auto& rr : routines_) {
        if (rr.id.value != id.value) continue;
        auto& p = h.promise();
        if (p.wait == RoutineWait::Seconds) rr.resumeAt = time_ + p.seconds;
        // Holds the frame number here, not a time: paused in frame 7, the routine goes on once
        // frameCount_ is above 7, in frame 8.
        if (p.wait == RoutineWait::NextFrame) rr.resumeAt = static_cast<double>(frameCount_);
        // Clearing the owner marks the entry as finished; ResumeRoutines destroys the coroutine in
        // its sweep.
        if (p.wait == RoutineWait::Done && rr.owner) rr.owner = nullptr;  // finished
        break;
    }
}

void Runtime::ResumeRoutines(bool endOfFrame) {
    // Routines started by a resumed one lie beyond this count and aren't looked at again in this
    // pass.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RunningRoutine& r = routines_[i];
        if (!r.handle || !r.owner || r.life.expired()) continue;
        const RoutineWait w = r.handle.promise().wait;
        bool resume = false;
        if (endOfFrame)
            resume = w == RoutineWait::EndOfFrame;
        else if (w == RoutineWait::Seconds)
            resume = time_ + kTimeSlack >= r.resumeAt;
        else if (w == RoutineWait::NextFrame)
            resume = static_cast<double>(frameCount_) > r.resumeAt;
        if (resume) Advance(routines_[i]);
    }
    // drop finished and stopped routines
    std::erase_if(routines_, [](RunningRoutine& r) {
        // The one place in the frame loop where coroutines are destroyed, after the resuming is
        // over. RoutineCount includes finished and stopped ones until this has run.
        if (r.owner && !r.life.expired() && r.handle) return false;
        if (r.handle) r.handle.destroy();
        return true;
    });
}

// Only clears the owner, because a routine may stop itself, and a coroutine must not be destroyed
// while it is running.
void Runtime::StopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id.value == id.value) r.owner = nullptr;  // destroyed once no longer running
}
void Runtime::StopRoutines(const Component* owner) {
    for (auto& r : routines_)
        if (r.owner == owner) r.owner = nullptr;
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(const std::string& name, int buildIndex, SceneBuilder builder) {
    // Registering a name again replaces the earlier entry and puts the new one last. Build indexes
    // aren't compared; on a tie the first registered is loaded.
    std::erase_if(sceneRegistry_, [&](const SceneEntry& e) { return e.name == name; });
    sceneRegistry_.push_back({name, buildIndex, std::move(builder)});
}

std::vector<std::string> Runtime::SceneNames() const {
    std::vector<std::string> names;
    for (const SceneEntry& e : sceneRegistry_) names.push_back(e.name);
    return names;
}

bool Runtime::HasScene(const std::string& name) const {
    return std::any_of(sceneRegistry_.begin(), sceneRegistry_.end(), [&](const SceneEntry& e) { return e.name == name; });
}

void Runtime::LoadScene(const std::string& name) {
    for (const SceneEntry& e : sceneRegistry_)
        if (e.name == name) {
            // Keeps a copy of the entry until the end of the frame; if several loads are asked for
            // in one frame, the last one wins.
            if (inFrame_) pendingLoad_ = e;
            else DoLoadScene(e);
            return;
        }
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build");
}

void Runtime::LoadScene(int buildIndex) {
    for (const SceneEntry& e : sceneRegistry_)
        if (e.buildIndex == buildIndex) {
            LoadScene(e.name);
            return;
        }
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
}

// No work happens in the background: the request waits in asyncLoads_ until the caller sets
// allowSceneActivation, and FlushSceneLoads picks it up. For an unknown name the returned load
// never becomes done.
std::shared_ptr<AsyncLoad> Runtime::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<AsyncLoad>();
    load->scene = name;
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build");
        return load;
    }
    asyncLoads_.push_back(load);
    return load;
}

void Runtime::FlushSceneLoads() {
    for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
        // One scene is loaded per frame. With a LoadScene pending, or an earlier request just
        // taken, the others wait for a later frame.
        if ((*it)->allowSceneActivation && !pendingLoad_) {
            for (const SceneEntry& e : sceneRegistry_)
                if (e.name == (*it)->scene) pendingLoad_ = e;
            (*it)->isDone = true;
            it = asyncLoads_.erase(it);
        } else {
            ++it;
        }
    }
    if (pendingLoad_) {
        SceneEntry e = *pendingLoad_;
        // Cleared before the load, so a LoadScene called while the new scene wakes is kept for the
        // next frame.
        pendingLoad_.reset();
        DoLoadScene(e);
    }
}

// The order matters: the leave callback sees the old scene whole, its objects and templates go,
// and only then does the new scene become active, so that the builder's roots land in it.
// Persistent objects aren't touched.
void Runtime::DoLoadScene(const SceneEntry& entry) {
    if (sceneLeave_) sceneLeave_(*activeScene_);
    while (!activeScene_->roots_.empty()) DestroyImmediate(activeScene_->roots_.back().get());
    // the templates of the scene that goes (its traffic, road pieces, kids ...)
    for (const Ref<GameObject>& t : std::exchange(sceneTemplates_, {}))
        if (t) DestroyImmediate(t.get());
    // Removes what the OnDestroy callbacks queued and compacts the component lists before the new
    // scene fills them.
    FlushDestroyed();
    activeScene_ = std::make_unique<Scene>(entry.name, entry.buildIndex, true);
    ++sceneLoads_;
    if (beforeSceneBuild) beforeSceneBuild(entry.name);
    BeginBuild();
    buildingScene_ = true;
    entry.builder(*this);
    // Cleared before the components wake, so a template root made in an Awake here isn't tied to
    // the scene and outlasts it.
    buildingScene_ = false;
    // With no outer build open, this wakes all the scene's components together, so each Awake can
    // find objects built after its own.
    EndBuild();
}

}  // namespace host
