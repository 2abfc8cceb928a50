/*
 * Checks how the road is laid piece by piece: which template is taken for a stage, how far apart
 * neighbours lie, when the long additional piece comes and when an intersection may. Build() only
 * sets up the manager; the first step lays the starting pieces, and after that Rebuild(),
 * BuildSimpang(), the M key or a passed piece adds more. Pieces() then reads the result back from
 * the scene, by name and z. The stage preference and the flag for a preceding intersection live
 * outside the manager, so tests can set them before or between lays.
 */
#include "WorldFixture.h"
#include "common/GamePrinters.h"
#include "host/Physics.h"
#include "world/RoadClass.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The gap between two ordinary pieces. One beside an additional piece is twice this, 355.6, and
// one between an additional piece and an intersection is 177.8 + 103.72 = 281.52.
constexpr float kOrdinary = 177.8f;
constexpr float kSimpang = 103.72f;

// A copy of the values, so that a list read earlier stays usable after pieces have been destroyed.
struct Laid {
    std::string name;
    float z;
};

class RoadManagerTest : public worldtest::WorldFixture {
protected:
    RoadClass* Template(const std::string& name, float yaw = 0.0f) {
        host::GameObject* t = rt->CreateTemplate(name);
        t->transform().SetEulerAngles({0, yaw, 0});
        return t->AddComponent<RoadClass>();
    }
    // A road manager with named templates per stage; started by the first frame.
    RoadManager* Build(int amount) {
        host::BuildScope build;
        road = rt->CreateObject("RoadManager")->AddComponent<RoadManager>();
        road->amount = amount;
        // One additional look per stage from 0 to 3, named by its number so that a test can tell
        // which was chosen.
        for (int s = 0; s < 4; ++s) road->addRoads.emplace_back(Template("add" + std::to_string(s)));
        road->panturaRoads = {Template("pantura0"), Template("pantura1")};
        road->kampoengRoads = {Template("kampoeng0"), Template("kampoeng1")};
        road->cipaliRoads = {Template("cipali0"), Template("cipali1")};
        road->kotaRoads = {Template("kota0"), Template("kota1")};
        // The two yaws differ so that a test can see whose rotation a laid intersection has.
        road->simpangKota = {Template("simpang0", 90.0f), Template("simpang1", 45.0f)};
        return road;
    }
    // Every live piece, in the order laid.
    std::vector<Laid> Pieces() {
        // Relies on new pieces being appended to the scene's roots, which makes root order the
        // laying order. Pieces already marked for destruction are left out.
        std::vector<Laid> out;
        for (auto& r : rt->activeScene().roots())
            if (r->GetComponent<RoadClass>() && !r->pendingDestroy())
                out.push_back({r->name, r->transform().position().z});
        return out;
    }
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    static bool Is(const Laid& p, const std::string& prefix) { return p.name.rfind(prefix, 0) == 0; }

    RoadManager* road = nullptr;
};

TEST_F(RoadManagerTest, StartLaysAmountPiecesFromTheOrigin) {
    Build(5);
    rt->Step(0.02f);
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 5u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].name, "pantura0");  // "StageID" absent: stage 0, always its first piece
        EXPECT_NEAR(pieces[i].z, kOrdinary * static_cast<float>(i), 1e-3f);
    }
    EXPECT_EQ(road->index, 5.0f);
    EXPECT_EQ(road->length, kOrdinary);
}

// Laid pieces per stage: ordinary look, additional look, whether intersections appear.
struct StageCase {
    int stage;
    std::string ordinary;  // prefix of the ordinary pieces
    std::string additional;
    bool simpang;
};
// The test framework calls this to name the case in a failure message.
void PrintTo(const StageCase& c, std::ostream* os) { *os << "stage " << c.stage; }

class RoadStageTest : public RoadManagerTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(RoadStageTest, SpacingAndRhythmHoldOverManyRebuilds) {
    const StageCase c = GetParam();
    prefs().SetInt("StageID", c.stage);
    Build(8);
    rt->Step(0.02f);
    // The start laid slots 0 to 7, so everything from piece 8 on comes from these calls.
    for (int i = 0; i < 400; ++i) RoadManager::Rebuild();
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 300u);

    // Recomputes the manager's index from the pieces alone: an additional piece takes three slots,
    // others one. One at slot 15 moves the count to 18, twelve single pieces follow, and the next
    // comes at 30. The values are whole numbers, so fmod gives an exact 0.
    float slot = 0.0f;
    int simpangs = 0, chances = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Laid& p = pieces[i];
        const bool add = Is(p, "add");
        const bool simp = Is(p, "simpang");
        if (add) {
            EXPECT_EQ(p.name, c.additional);
            EXPECT_EQ(std::fmod(slot, 15.0f), 0.0f) << "additional piece at slot " << slot;
        } else if (!simp) {
            EXPECT_TRUE(Is(p, c.ordinary)) << p.name;
            if (c.stage <= 0) { EXPECT_EQ(p.name, c.ordinary + "0"); }
        }
        if (!c.simpang) { EXPECT_FALSE(simp); }
        // a rebuild at a multiple of 15 always lays the long piece
        if (i >= 8 && std::fmod(slot, 15.0f) == 0.0f) { EXPECT_TRUE(add) << "slot " << slot; }
        if (i > 0) {
            const Laid& prev = pieces[i - 1];
            const bool prevAdd = Is(prev, "add"), prevSimp = Is(prev, "simpang");
            float expected = kOrdinary;
            // An intersection sets the gap on both its sides, so it is looked at before the
            // additional piece.
            if (simp) expected = prevAdd ? kOrdinary + kSimpang : kSimpang;
            else if (prevSimp) expected = add ? kOrdinary + kSimpang : kSimpang;
            else if (add || prevAdd) expected = 2 * kOrdinary;
            // The tolerance is wider than in the short tests because z passes 50000 in the stages
            // without intersections, where neighbouring floats are about 0.004 apart or more and
            // rounding adds up.
            EXPECT_NEAR(p.z - prev.z, expected, 0.05f) << prev.name << " -> " << p.name;
            if (simp) { EXPECT_FALSE(prevSimp) << "two intersections in a row"; }
            // Counts only the lays at which an intersection could be drawn: not the starting
            // pieces, not an additional piece's slot and not the place right after an
            // intersection. Including those would pull the share below 0.4.
            if (i >= 8 && !add && !prevSimp) {
                ++chances;
                simpangs += simp ? 1 : 0;
            }
        }
        slot += add ? 3.0f : 1.0f;
    }
    EXPECT_EQ(road->index, slot);
    if (c.simpang) {
        const double share = static_cast<double>(simpangs) / chances;
        EXPECT_NEAR(share, 0.4, 0.08) << simpangs << " of " << chances;
    }
}

// Stages -2 and 5 lie outside 0 to 3 and get the looks of the nearest end, stage 0 and stage 3.
INSTANTIATE_TEST_SUITE_P(Stages, RoadStageTest,
                         ::testing::Values(StageCase{-2, "pantura", "add0", false},
                                           StageCase{0, "pantura", "add0", false},
                                           StageCase{1, "kampoeng", "add1", false},
                                           StageCase{2, "cipali", "add2", false},
                                           StageCase{3, "kota", "add3", true},
                                           StageCase{5, "kota", "add3", true}));

TEST_F(RoadManagerTest, AdditionalPieceAtIndexFifteen) {
    // Slots 0 to 14 are filled by the start, so the first rebuild falls on 15. Its piece lands at
    // 14 * 177.8 + 355.6 = 2844.8.
    Build(15);
    rt->Step(0.02f);
    RoadManager::Rebuild();
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 16u);
    EXPECT_EQ(pieces.back().name, "add0");
    EXPECT_NEAR(pieces.back().z - pieces[14].z, 2 * kOrdinary, 1e-3f);
    EXPECT_EQ(road->index, 18.0f);
    // the next ordinary piece follows the long one by 355.6 as well
    RoadManager::Rebuild();
    pieces = Pieces();
    EXPECT_NEAR(pieces.back().z - pieces[15].z, 2 * kOrdinary, 1e-3f);
}

TEST_F(RoadManagerTest, AfterAnIntersectionComesAnOrdinaryPieceCloser) {
    prefs().SetInt("StageID", 3);
    Build(3);
    rt->Step(0.02f);
    // Called directly, so the outcome doesn't hang on the random draw.
    road->BuildSimpang();
    auto pieces = Pieces();
    EXPECT_TRUE(Is(pieces.back(), "simpang"));
    EXPECT_NEAR(pieces.back().z - pieces[2].z, kSimpang, 1e-3f);
    // intersections take the rotation of the first intersection template
    EXPECT_NEAR(rt->activeScene().roots().back()->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_TRUE(RoadManager::fromSimpang);
    // One try could pass by luck, since an intersection is drawn only about 0.4 of the time. Over
    // twenty, a manager that ignored the flag would get through with a chance well below 0.001.
    // The additional piece is accepted too, as the index crosses multiples of 15 on the way.
    for (int i = 0; i < 20; ++i) {  // never two in a row, whatever the draw
        road->BuildSimpang();
        RoadManager::fromSimpang = true;
        RoadManager::Rebuild();
        pieces = Pieces();
        EXPECT_TRUE(Is(pieces.back(), "kota") || Is(pieces.back(), "add")) << pieces.back().name;
    }
}

TEST_F(RoadManagerTest, IntersectionLeftOverFromLastRunIsClearedWithoutMoving) {
    // The flag is static and so outlasts a manager. It is set before Build() to stand for a run
    // that ended on an intersection.
    RoadManager::fromSimpang = true;
    Build(2);
    rt->Step(0.02f);
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].z, 0.0f, 1e-6f);
    EXPECT_NEAR(pieces[1].z, kOrdinary, 1e-3f);
    EXPECT_FALSE(RoadManager::fromSimpang);
}

TEST_F(RoadManagerTest, StageIsReadAtEveryLay) {
    Build(2);
    rt->Step(0.02f);
    // Changed after the manager has started, so a stage remembered from the start would still give
    // a pantura piece.
    prefs().SetInt("StageID", 2);
    RoadManager::Rebuild();
    EXPECT_TRUE(Is(Pieces().back(), "cipali"));
}

TEST_F(RoadManagerTest, MKeyLaysAnIntersectionInAnyStage) {
    Build(2);
    rt->Step(0.02f);
    rt->input.PressKey("M");
    rt->Step(0.02f);
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(Is(pieces.back(), "simpang"));
    // The key was never released, so this step sees it down but not newly pressed.
    rt->Step(0.02f);  // held, not pressed again: nothing more
    EXPECT_EQ(Pieces().size(), 3u);
}

TEST_F(RoadManagerTest, PassedPieceLaysTheNextAndGoes) {
    Build(3);
    rt->Step(0.02f);
    host::GameObject* limitObj = rt->CreateObject("Limit");
    limitObj->tag = "Limit";
    auto* limit = limitObj->AddComponent<host::BoxCollider>();
    host::GameObject* other = rt->CreateObject("Other");
    auto* notLimit = other->AddComponent<host::BoxCollider>();

    RoadClass* first = nullptr;
    // The first root with a RoadClass is the oldest piece, at z = 0. The handlers are then called
    // directly, without a physics overlap.
    for (auto& r : rt->activeScene().roots())
        if (!first) first = r->GetComponent<RoadClass>();
    ASSERT_NE(first, nullptr);
    first->OnTriggerEnter(*limit);  // entries are ignored
    first->OnTriggerExit(*notLimit);
    EXPECT_EQ(Pieces().size(), 3u);
    // Tells whether the piece still exists after the exit, when `first` itself may no longer be
    // used.
    host::Ref<RoadClass> ref(first);
    first->OnTriggerExit(*limit);
    EXPECT_FALSE(ref);
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);  // the count on the road stays constant
    // The pieces at 0, 177.8 and 355.6 become 177.8, 355.6 and 533.4.
    EXPECT_NEAR(pieces.back().z, 3 * kOrdinary, 1e-3f);
}

}  // namespace
