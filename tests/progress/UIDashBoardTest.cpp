/*
 * Checks the figures shown during a run. A ScoreManager and a dashboard are built on one object
 * with bare labels, figures are written straight into the score, and the label texts are read
 * after a stepped frame. The game mode and the tutorial flag are set before the build where a test
 * depends on them. The last test leaves the scene aside and compares the number formatting with
 * the C library's.
 */
#include "progress/UIDashBoard.h"
#include "common/GamePrinters.h"
#include "world/WorldFixture.h"

#include "host/UiWidgets.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

class UIDashBoardTest : public worldtest::WorldFixture {
protected:
    void Build() {
        // The bus gets a speed of 57, which the speed label is later expected to show.
        MakeBus(57, {3.5f, 0, 0});
        host::BuildScope build;
        score = rt->CreateObject("ScoreManager")->AddComponent<ScoreManager>();
        board = score->gameObject()->AddComponent<UIDashBoard>();
        panel = rt->CreateObject("OppositePanel");
        // The panel starts hidden, so finding it active later means that the dashboard switched it
        // on. The dashboard is handed only the label inside it.
        panel->SetActive(false);
        board->oppositeLabel = rt->CreateObject("Opposite", panel)->AddComponent<host::Text>();
        board->speedLabel = rt->CreateObject("Speed")->AddComponent<host::Text>();
        board->distanceLabel = rt->CreateObject("Distance")->AddComponent<host::Text>();
        board->parapaplabel = rt->CreateObject("Parapap")->AddComponent<host::Text>();
        board->highspeedLabel = rt->CreateObject("HighSpeed")->AddComponent<host::Text>();
    }
    // Set by Build() and null before it; the objects belong to the runtime.
    ScoreManager* score = nullptr;
    UIDashBoard* board = nullptr;
    host::GameObject* panel = nullptr;
};

TEST_F(UIDashBoardTest, ShowsTheLiveFiguresInTheirFormats) {
    GameManager::MODE = eGameMode::TWO_WAY;
    Build();
    rt->Step(0.02f);
    score->distance = 1.2345f;
    score->oppositeDistance = 0.5f;
    score->highSpeedDuration = 12.0f;
    score->successParapap = 4;
    rt->Step(0.0f);  // a frame that counts nothing, so the figures stay as set
    EXPECT_EQ(board->speedLabel->text, "57");
    EXPECT_EQ(board->distanceLabel->text, "1.23");
    EXPECT_EQ(board->oppositeLabel->text, "0.50");
    EXPECT_EQ(board->parapaplabel->text, "4");
    EXPECT_EQ(board->highspeedLabel->text, "12.00");
}

TEST_F(UIDashBoardTest, FrozenWhilePausedOrOver) {
    Build();
    rt->Step(0.02f);
    const std::string shown = board->distanceLabel->text;
    // An update would show "9.00", so an unchanged label proves that the dashboard skipped the
    // frame in both states.
    score->distance = 9.0f;
    for (eGameState s : {eGameState::STATE_PAUSE, eGameState::STATE_OVER}) {
        UIManager::GameState = s;
        rt->Step(0.02f);
        EXPECT_EQ(board->distanceLabel->text, shown);
    }
}

// One combination of mode and tutorial state, with the visibility expected from it.
struct PanelCase {
    eGameMode mode;
    bool tutorialDone;
    bool shown;
};
// GoogleTest finds this by the argument's type and uses it to name the case in a failure instead
// of printing raw bytes.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << ToString(c.mode) << (c.tutorialDone ? ", tutorial done" : ", tutorial to play"); }
class OppositePanelTest : public UIDashBoardTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(OppositePanelTest, OncomingPanelOnlyInTwoWayAfterItsTutorial) {
    const PanelCase c = GetParam();
    GameManager::MODE = c.mode;
    // Stored before the scene is built, as it would be from an earlier session.
    if (c.tutorialDone) prefs().SetInt("FinishTwoTut", 1);
    Build();
    rt->Step(0.02f);
    EXPECT_EQ(panel->activeSelf(), c.shown);
}

// Two-way needs the finished tutorial, and another mode keeps the panel hidden even with the
// tutorial done.
INSTANTIATE_TEST_SUITE_P(Panels, OppositePanelTest,
                         ::testing::Values(PanelCase{eGameMode::TWO_WAY, true, true},
                                           PanelCase{eGameMode::TWO_WAY, false, false},
                                           PanelCase{eGameMode::FUEL, true, false}));

TEST(UIDashBoardFormat, FixedDecimals) {
    EXPECT_EQ(F2(0.0f), "0.00");
    EXPECT_EQ(F2(2.5f), "2.50");
    EXPECT_EQ(F0(79.6f), "80");
    // the display prints as printf's "%.2f" and "%.0f" do, ties and signs included
    auto printed = [](float v, int decimals) {
        // Large enough for the longest value here: 1e20 with two decimals takes 24 characters.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
        return std::string(buf);
    };
    // 0.125 is an exact tie and goes to the even digit, "0.12", while 0.375 gives "0.38". 1.005f
    // lies just below its decimal form and gives "1.00". -0.001f keeps its sign as "-0.00".
    std::vector<float> values{0.125f, 0.375f, 1.005f, 2.675f, 0.5f, 1.5f, 2.5f, 99.995f, -0.001f, -0.0f, -3.14159f,
                              123456.789f, 3e9f, 1e20f, 0.0049999f, 0.005f, 79.5f, 80.5f};
    // The fixed seed repeats the same values on each run, so a mismatch can be reproduced.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> small(0.0f, 100.0f), wide(-1e7f, 1e7f);
    // Odd turns draw from 0 to 100, even turns from the wide range with negative values.
    for (int i = 0; i < 20000; ++i) values.push_back(i % 2 ? small(gen) : wide(gen));
    for (float v : values) {
        ASSERT_EQ(F2(v), printed(v, 2)) << v;
        ASSERT_EQ(F0(v), printed(v, 0)) << v;
    }
}

}  // namespace
