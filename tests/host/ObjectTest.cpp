/*
 * Checks the host runtime's object model by driving a Runtime through Step and comparing what
 * happened with exact expected lists and values. Recorder components append to one shared list,
 * g_calls, so the order of callbacks across objects can be compared as a whole. Tests build
 * objects with free functions such as NewObject, which take no runtime argument and rely on the
 * fixture's Runtime being alive. Time moves only when a test calls Step, so delays are counted in
 * frames, usually of 0.02 s.
 */
#include "host/Event.h"
#include "host/Log.h"
#include "host/Runtime.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace host;

namespace {

std::vector<std::string> g_calls;

// Records every life-cycle callback it receives as "<label>.<callback>".
class Recorder : public Behaviour<Recorder> {
public:
    // Copied along with the component by Instantiate. Tests that leave it alone look for the
    // default, as in "r.FixedUpdate".
    std::string label = "r";
    void Awake() override { g_calls.push_back(label + ".Awake"); }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(label + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

// Holds handles to other objects so copies can be checked for remapping.
class Linker : public Behaviour<Linker> {
public:
    Ref<GameObject> child;
    Ref<Recorder> recorder;
    // The control case for copying: its target is not under the template, so a copy must keep the
    // same target.
    Ref<GameObject> outside;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives each fixture, so entries from an earlier test would otherwise come
        // before this test's own.
        g_calls.clear();
        Log::SetEcho(false);
    }
    Runtime rt;
};

// A step of 0.02 s is just long enough for one physics step, so FixedUpdate shows up in the same
// frame as Start. A shorter step would leave it out of the list.
TEST_F(HostTest, LifeCycleRunsInFrameOrder) {
    {
        // Awake and OnEnable must be recorded by the time this scope closes, before any Step runs,
        // so the inner braces decide when the first check is valid.
        BuildScope build;
        GameObject* g = NewObject("a");
        g->AddComponent<Recorder>()->label = "a";  // label set before Awake runs
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_calls.clear();
    rt.Step(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(HostTest, FixedStepsFollowTheAccumulatorWithBoundedCatchUp) {
    NewObject("a")->AddComponent<Recorder>();
    auto fixedCount = [] { return std::count(g_calls.begin(), g_calls.end(), "r.FixedUpdate"); };
    rt.Step(0.01f);
    EXPECT_EQ(fixedCount(), 0);
    // 0.01 + 0.01 fills one fixed step of 0.02 s, so the time left over from the first frame must
    // have been carried into this one.
    rt.Step(0.01f);
    EXPECT_EQ(fixedCount(), 1);
    g_calls.clear();
    rt.Step(2.0f);  // a long stall runs at most maximumDeltaTime of physics
    // Uncapped, 2.0 s would give 100 steps of 0.02 s. Five means that only about 0.1 s of the
    // stall reaches physics.
    EXPECT_EQ(fixedCount(), 5);
}

// The child's own flag stays on while its parent is off, so it counts as inactive only through the
// hierarchy. Awake waits for the first activation, and SetActive delivers the callbacks at once,
// without a Step.
TEST_F(HostTest, InactiveObjectsGetNoCallbacksUntilActivated) {
    GameObject* parent = NewObject("p");
    parent->SetActive(false);
    GameObject* child = NewObject("c", parent);
    child->AddComponent<Recorder>()->label = "c";
    rt.Step(0.02f);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    g_calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(HostTest, DestructionIsDeferredAndHandlesEmpty) {
    GameObject* g = NewObject("a");
    Recorder* r = g->AddComponent<Recorder>();
    Ref<Recorder> handle(r);
    Ref<GameObject> objHandle(g);

    class Killer : public Behaviour<Killer> {
    public:
        Ref<GameObject> victim;
        bool sawAliveAfterDestroy = false;
        void Update() override {
            if (!victim) return;
            GameObject* v = victim.get();
            Destroy(v);
            // Read straight after Destroy, in the same Update: it is true only if the object
            // outlives the call. The handles checked after Step must be empty by the end of that
            // frame.
            sawAliveAfterDestroy = static_cast<bool>(victim);
        }
    };
    Killer* k = NewObject("k")->AddComponent<Killer>();
    k->victim = g;
    rt.Step(0.02f);
    EXPECT_TRUE(k->sawAliveAfterDestroy);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(objHandle);
    // Only the last entry is compared, so the callbacks that come before OnDestroy are left open
    // here.
    EXPECT_EQ(g_calls.back(), "r.OnDestroy");
    EXPECT_EQ(FindObject("a"), nullptr);
}

TEST_F(HostTest, CopiesRemapReferencesInsideTheTree) {
    GameObject* outside = NewObject("outside");
    GameObject* tmpl = rt.CreateTemplate("car");
    GameObject* wheel = NewObject("wheel", tmpl);
    Recorder* rec = wheel->AddComponent<Recorder>();
    rec->label = "wheel";
    Linker* link = tmpl->AddComponent<Linker>();
    link->child = wheel;
    link->recorder = rec;
    link->outside = outside;
    EXPECT_TRUE(g_calls.empty()) << "templates get no callbacks";

    // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is no rotation.
    GameObject* copy = Instantiate(*tmpl, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    Linker* copyLink = copy->GetComponent<Linker>();
    ASSERT_NE(copyLink, nullptr);
    // A handle copied as it stands would still lead to the template's wheel. It has to lead to the
    // wheel made for this copy.
    EXPECT_EQ(copyLink->child.get(), copy->Find("wheel"));
    EXPECT_EQ(copyLink->recorder.get(), copy->Find("wheel")->GetComponent<Recorder>());
    EXPECT_EQ(copyLink->outside.get(), outside) << "references outside the tree stay";
    EXPECT_EQ(copyLink->recorder->label, "wheel");
    EXPECT_EQ(copy->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"wheel.Awake", "wheel.OnEnable"}));

    // a change to the template shows in the next copy
    rec->label = "changed";
    GameObject* second = Instantiate(*tmpl);
    EXPECT_EQ(second->Find("wheel")->GetComponent<Recorder>()->label, "changed");
}

TEST_F(HostTest, TransformsComposeAndEulerAnglesReadBackInDegrees) {
    GameObject* parent = NewObject("p");
    parent->transform().localPosition = {10, 0, 0};
    parent->transform().SetEulerAngles({0, 90, 0});
    GameObject* child = NewObject("c", parent);
    child->transform().localPosition = {0, 0, 1};
    // The parent's 90 degree yaw turns the child's local +z into world +x, so the point is 10 + 1
    // = 11 along x and 0 along z.
    const glm::vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);

    struct Case {
        glm::vec3 euler;
    };
    for (const Case& c : {Case{{10, 20, 30}}, Case{{350, 0, 5}}, Case{{0, 270, 0}}, Case{{45, 180, 90}}}) {
        const glm::vec3 back = Transform::ToEuler(Transform::Euler(c.euler));
        const glm::quat q1 = Transform::Euler(c.euler), q2 = Transform::Euler(back);
        // Different angle triples can describe one rotation, so rotations are compared and not the
        // angles. The absolute value is needed because q and -q are the same rotation.
        EXPECT_NEAR(std::fabs(glm::dot(q1, q2)), 1.0f, 1e-5f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    EXPECT_NEAR(Transform::ToEuler(Transform::Euler({10, 20, 30})).x, 10.0f, 1e-3f);
    EXPECT_NEAR(Transform::ToEuler(Transform::Euler({-10, 0, 0})).x, 350.0f, 1e-3f);

    // Without a second argument, SetParent keeps the world position, so the local position has to
    // change from z = 1 to x = 11.
    child->SetParent(nullptr);  // world position stays
    EXPECT_NEAR(child->transform().position().x, 11.0f, 1e-5f);
}

// World matrices are kept between questions; every way the game changes a chain (a field
// written directly, anywhere up the chain, a new parent, a parent destroyed and another
// made) must show at once, and an answer must equal the matrix made from scratch.
TEST_F(HostTest, WorldPositionsFollowEveryChangeUpTheChain) {
    auto fresh = [](const Transform& t) {  // the chain's matrix, made without any kept one
        glm::mat4 m(1.0f);
        std::vector<const Transform*> chain;
        for (const Transform* x = &t; x; x = x->parent()) chain.push_back(x);
        // The chain was gathered from the leaf upwards. Walking it backwards multiplies the root's
        // matrix first, as parent times child requires.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Transform& x = **it;
            m = m * (glm::translate(glm::mat4(1.0f), x.localPosition) * glm::mat4_cast(x.localRotation) *
                     glm::scale(glm::mat4(1.0f), x.localScale));
        }
        // glm matrices are stored by column, and the fourth column holds the translation.
        return glm::vec3(m[3]);
    };
    GameObject* top = NewObject("top");
    GameObject* mid = NewObject("mid", top);
    GameObject* leaf = NewObject("leaf", mid);
    leaf->transform().localPosition = {0, 0, 2};
    Transform& t = leaf->transform();
    // Changes build on one another, and each must move the leaf. From (0, 0, 2) it goes to (5, 0,
    // 2), (7, 0, 0), (9, 0, 0), (9, 1, 0), (-1, 1, 0), (0, 1, -6), back to (-1, 1, 0), then (7, 0,
    // 2). Passing false to SetParent keeps the local values, so the world position shifts. The
    // entry that destroys top must stay last, because t refers to the first leaf's transform.
    const std::function<void()> changes[] = {
        [&] { top->transform().localPosition.x += 5.0f; },
        [&] { top->transform().localRotation = Transform::Euler({0, 90, 0}); },
        [&] { mid->transform().localScale = {2, 2, 2}; },
        [&] { mid->transform().localPosition = {0, 1, 0}; },
        [&] { t.localPosition.z = -3.0f; },
        [&] { mid->SetParent(nullptr, false); },
        [&] { mid->SetParent(top, false); },
        [&] {
            DestroyImmediate(top);  // mid and leaf go with it: a new chain in their place
            top = NewObject("top");
            top->transform().localPosition = {7, 0, 0};
            mid = NewObject("mid", top);
            leaf = NewObject("leaf", mid);
            leaf->transform().localPosition = {0, 0, 2};
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        // Asking before the change also gives the runtime a chance to keep a matrix, which the
        // change must then make out of date.
        const glm::vec3 before = leaf->transform().position();
        changes[i]();
        // Compared exactly, with no tolerance, so the kept matrix must come from the same
        // arithmetic in the same order as fresh.
        EXPECT_EQ(leaf->transform().TransformPoint(glm::vec3(0.0f)), fresh(leaf->transform()));
        EXPECT_NE(leaf->transform().TransformPoint(glm::vec3(0.0f)), before);
    }
}

TEST_F(HostTest, TimersRunOnGameTimeAndCancelByName) {
    Recorder* r = NewObject("a")->AddComponent<Recorder>();
    int once = 0, repeat = 0;
    r->Invoke("Once", 0.5f, [&] { ++once; });
    r->InvokeRepeating("Tick", 0.1f, 0.2f, [&] { ++repeat; });
    for (int i = 0; i < 24; ++i) rt.Step(0.02f);  // 0.48 s
    EXPECT_EQ(once, 0);
    EXPECT_TRUE(r->IsInvoking("Once"));
    rt.Step(0.02f);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(r->IsInvoking("Once"));
    EXPECT_EQ(repeat, 3);  // 0.1, 0.3, 0.5
    r->CancelInvoke("Tick");
    // One more second would hold five further ticks at 0.2 s each, so a count still at 3 shows the
    // cancel worked.
    for (int i = 0; i < 50; ++i) rt.Step(0.02f);
    EXPECT_EQ(repeat, 3);

    // timers die with their component
    r->Invoke("Late", 0.1f, [&] { ++once; });
    // The object goes during the next frame, well before the 0.1 s timer is due. The ten frames
    // cover 0.2 s.
    Destroy(r->gameObject());
    for (int i = 0; i < 10; ++i) rt.Step(0.02f);
    EXPECT_EQ(once, 1);
}

// The routine keeps a reference to log across its waits, so the caller's vector must outlive it.
Routine Steps(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await Wait(1.0f);
    log.push_back("after 1s");
    co_await EndOfFrame();
    log.push_back("end of frame");
    co_await NextFrame();
    log.push_back("next frame");
}

TEST_F(HostTest, RoutinesWaitOnGameTimeAndStopWithTheirObject) {
    Recorder* r = NewObject("a")->AddComponent<Recorder>();
    std::vector<std::string> log;
    r->StartCoroutine(Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    for (int i = 0; i < 49; ++i) rt.Step(0.02f);
    EXPECT_EQ(log.size(), 1u);
    rt.Step(0.02f);  // t = 1.0
    // Both entries come from one Step: a routine that waits for the end of the frame resumes in
    // that same frame, while NextFrame holds it until the following Step.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "after 1s", "end of frame"}));
    rt.Step(0.02f);
    EXPECT_EQ(log.back(), "next frame");
    EXPECT_EQ(rt.RoutineCount(), 0u);

    std::vector<std::string> log2;
    r->StartCoroutine(Steps(log2));
    r->gameObject()->SetActive(false);  // deactivation stops routines
    // 100 frames are 2 s, twice the routine's first wait, so a routine that was still running
    // would have logged more.
    for (int i = 0; i < 100; ++i) rt.Step(0.02f);
    EXPECT_EQ(log2, (std::vector<std::string>{"begin"}));
}

TEST_F(HostTest, EventsCallListenersPresentAtRaiseAndAllowSelfRemoval) {
    Event<int> ev;
    std::vector<std::string> got;
    // Only the addresses are used, as keys that name each listener for Remove. The values are
    // never read.
    int a, b, c;
    ev.Add(&a, [&](int v) {
        got.push_back("a" + std::to_string(v));
        ev.Remove(&a);
    });
    ev.Add(&b, [&](int v) {
        got.push_back("b" + std::to_string(v));
        ev.Add(&c, [&](int w) { got.push_back("c" + std::to_string(w)); });
    });
    EXPECT_TRUE(ev.HasListeners());
    ev.Raise(1);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1"}));  // c joined after the raise began
    ev.Raise(2);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "b2", "c2"}));
    ev.Remove(&b);
    // Listener b ran twice and so added c twice under one key. A single Remove must leave nothing
    // behind.
    ev.Remove(&c);
    EXPECT_FALSE(ev.HasListeners());

    // a listener that takes away a later one (as a scene load destroys its owner): the
    // later one is not called on its gone owner
    auto owner = std::make_unique<std::string>("d");
    // The key must be removed before the reset, since owner.get() is null afterwards and would no
    // longer name the second listener.
    ev.Add(&a, [&](int) { ev.Remove(owner.get()), owner.reset(); });
    ev.Add(owner.get(), [&, p = owner.get()](int v) { got.push_back(*p + std::to_string(v)); });
    ev.Raise(3);
    // Still the four entries from before: the second listener would have read its string through p
    // after the string was freed.
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(ev.Count(), 1u);
}

TEST_F(HostTest, SceneLoadsReplaceTheSceneAndKeepSurvivors) {
    int builds = 0;
    rt.RegisterScene("Menu", 1, [&](Runtime& r) {
        ++builds;
        r.CreateObject("menuThing")->AddComponent<Recorder>()->label = "menu";
    });
    rt.RegisterScene("Run", 2, [&](Runtime& r) { r.CreateObject("runThing"); });
    GameObject* keeper = NewObject("keeper");
    DontDestroyOnLoad(keeper);
    rt.LoadScene("Menu");
    EXPECT_NE(FindObject("menuThing"), nullptr);
    EXPECT_NE(FindObject("keeper"), nullptr);
    rt.LoadScene(2);
    EXPECT_EQ(FindObject("menuThing"), nullptr);
    EXPECT_NE(FindObject("runThing"), nullptr);
    EXPECT_NE(FindObject("keeper"), nullptr);
    EXPECT_EQ(rt.activeScene().name(), "Run");

    // background load waits for permission
    auto load = rt.LoadSceneAsync("Menu");
    for (int i = 0; i < 5; ++i) rt.Step(0.02f);
    EXPECT_FALSE(load->isDone);
    // Progress stops at 0.9 while the load waits for permission, and the Run scene stays active
    // meanwhile.
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_EQ(rt.activeScene().name(), "Run");
    load->allowSceneActivation = true;
    rt.Step(0.02f);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(rt.activeScene().name(), "Menu");
    // One build from the direct load and one from the background load, so waiting frames must not
    // build the scene early or again.
    EXPECT_EQ(builds, 2);
}

TEST_F(HostTest, RandomRangesAreHalfOpenForIntsAndClosedForFloats) {
    rt.Seed(42);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow |= v == 0;
        const float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow);
    // Equal bounds leave an empty half-open range, and the call must still return the bound
    // itself.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Runtime::Options seeded;
    seeded.seed = 7;
    int first = 0;
    {
        // Random::Range is given no runtime, so this relies on making a Runtime to set the seed it
        // draws from. The block ends this one before the second is made with the same seed.
        Runtime other(seeded);
        first = Random::Range(0, 1000000);
    }
    Runtime again(seeded);
    EXPECT_EQ(Random::Range(0, 1000000), first);
}

}  // namespace
