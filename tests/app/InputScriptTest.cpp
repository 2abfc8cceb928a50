/*
 * Parses short timed scripts from text and runs them against a recording target with clock values
 * chosen by the test. The usual path is Parse, then RunDue with rising times, then a comparison of
 * the recorder's log with the expected lines. Between calls a test changes which buttons are shown
 * or which scene is up, and the next RunDue sees that change, so nothing depends on real time.
 * Refused scripts and files are checked through the error string, which must say where the fault
 * lies.
 */
#include "app/InputScript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <set>

using app::InputScript;

namespace {

// Turns the actions it receives into lines of text, so one comparison checks order, names and
// arguments together. What it tells the script about the screen comes from the shown set, which a
// test may edit between two RunDue calls.
class Recorder : public app::ScriptTarget {
public:
    std::vector<std::string> log;
    void Hold(const std::string& b) override { log.push_back("hold " + b); }
    void Release(const std::string& b) override { log.push_back("release " + b); }
    void Tap(const std::string& b) override { log.push_back("tap " + b); }
    // std::to_string writes a float with six decimals, so -0.25 is logged as "tilt -0.250000" and
    // expected strings must be spelled that way.
    void Tilt(float x) override { log.push_back("tilt " + std::to_string(x)); }
    void DragWheel(float d) override { log.push_back("wheel " + std::to_string(d)); }
    void Key(const std::string& k) override { log.push_back("key " + k); }
    bool Shown(const std::string& b) const override { return shown.count(b) > 0; }
    std::set<std::string> shown;
};

TEST(InputScript, RunsActionsWhenTheirTimeComes) {
    std::string error;
    auto script = InputScript::Parse("# drive\n0 hold gas\n\n1.5 tap horn\n1.5 tilt -0.25\n3 release gas\n4 key M\n",
                                     &error);
    ASSERT_TRUE(script) << error;
    Recorder r;
    script->RunDue(0.0, r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"hold gas"}));
    script->RunDue(1.49, r);
    EXPECT_EQ(r.log.size(), 1u);
    // One call runs all that has come due since the last: the tap and the tilt share the time 1.5
    // and keep their file order, so the tilt is the last entry.
    script->RunDue(2.0, r);
    EXPECT_EQ(r.log.back(), "tilt -0.250000");
    script->RunDue(10.0, r);
    EXPECT_EQ(r.log.back(), "key M");
    EXPECT_TRUE(script->Finished());
}

TEST(InputScript, TapShownWaitsForItsButtonAndTapsItOnce) {
    std::string error;
    auto script = InputScript::Parse("0 hold gas\n1 tap-shown tutorial-health\n2 tap-shown horn\n5 release gas\n", &error);
    ASSERT_TRUE(script) << error;
    Recorder r;
    r.shown = {"tutorial-health"};
    script->RunDue(0.5, r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"hold gas"})) << "not before its time, even when shown";
    r.shown.clear();
    script->RunDue(3.0, r);
    EXPECT_EQ(r.log.size(), 1u) << "both wait while hidden";
    // The horn's line comes after the tutorial button's, yet it is tapped first: a tap-shown that
    // is still waiting does not hold up the lines behind it.
    r.shown = {"horn"};
    script->RunDue(3.1, r);
    script->RunDue(3.2, r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"hold gas", "tap horn"})) << "once";
    // The release due at 5 runs in this call although an earlier line is still waiting, but the
    // script is not finished until that line is done too.
    script->RunDue(6.0, r);
    EXPECT_FALSE(script->Finished()) << "the lesson button is still awaited";
    // The horn is shown again here, and the log below must still hold a single horn tap, since
    // that step was used up at 3.1.
    r.shown = {"tutorial-health", "horn"};
    script->RunDue(7.0, r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"hold gas", "tap horn", "release gas", "tap tutorial-health"}));
    EXPECT_TRUE(script->Finished());
}

TEST(InputScript, BadLinesNameTheirLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 hold gas\nx hold gas\n", "line 2: 'x' is not a time in seconds"},
        {"0 hold nitro\n", "line 1: unknown button 'nitro'"},
        {"0 tap-shown nitro\n", "line 1: unknown button 'nitro'"},
        {"0 jump gas\n", "line 1: unknown action 'jump'"},
        {"0 hold\n", "line 1: expected 'T ACTION ARGUMENT', got 2 words"},
        {"2 hold gas\n1 release gas\n", "line 2: time 1 is earlier than the line before"},
        {"0 tilt abc\n", "line 1: 'abc' is not a number"},
        {"-1 tap horn\n", "line 1: '-1' is not a time in seconds"},
        {"0 tilt nan\n", "line 1: 'nan' is not a number"},
        // past ten turns the runner would make billions of finger moves
        {"0 hold wheel\n1 drag-wheel 1e11\n", "line 2: drag-wheel 1e11 degrees is more than ten turns"},
        {"0 drag-wheel -3600.5\n", "line 1: drag-wheel -3600.5 degrees is more than ten turns"},
        {"0 drag-wheel inf\n", "line 1: 'inf' is not a number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, &error)) << c.text;
        // rfind from position 0 can match only at the start, so this is a prefix test: a message
        // may go on with more detail, but it must begin with the line number, counted from 1, and
        // the fault.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
}

TEST(InputScript, TheWheelIsHeldTurnedAndLetGo) {
    std::string error;
    // 3600 degrees is exactly ten turns and is still accepted, while -3600.5 in the table above is
    // refused, so the limit is inclusive and applies to the size of the turn in either direction.
    auto script = InputScript::Parse("0 hold wheel\n0 drag-wheel 3600\n1 drag-wheel -90\n2 release wheel\n", &error);
    ASSERT_TRUE(script) << error;
    Recorder r;
    script->RunDue(5.0, r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"hold wheel", "wheel 3600.000000", "wheel -90.000000", "release wheel"}));
}

TEST(InputScript, LoadRefusesWhatIsNotAScriptFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("parapap-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // One byte over the limit is the smallest file that must be refused. The temporary stream
    // closes at the end of the statement, so the bytes are on disk before Load looks.
    std::ofstream(dir / "big.txt") << std::string(InputScript::kMaxBytes + 1, '#');
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that opened
    // the path before checking its type could hang here.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    struct Case {
        std::filesystem::path path;
        const char* error;
    } cases[] = {
        {"/nonexistent/drive.txt", "No such file"},
        {dir, "not a regular file"},
        {dir / "fifo", "not a regular file"},
        {dir / "big.txt", "file too large"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Load(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

// Steps timed from the one before, a wait for a scene, and a tap that cannot happen.
class SceneRecorder : public Recorder {
public:
    std::string scene = "Start";
    std::string refuse;  // a button whose tap fails
    std::string SceneName() const override { return scene; }
    // An empty result means the tap was done and logged. Other text is the reason it failed, which
    // stays out of the log and ends up in the script's error.
    std::string TapChecked(const std::string& b) override {
        if (b == refuse) return "not active";
        Tap(b);
        return {};
    }
};

TEST(InputScript, RelativeStepsFollowTheStepBeforeAndTheSceneWaitedFor) {
    std::string error;
    // A plus time counts from the moment the step before was done, and a scene wait is done when
    // RunDue first sees the scene. With Menu seen at 3.2 the taps fall due at 3.7 and 4.7; with
    // Run seen at 6.0, pause is due at 8.0 and gone at 8.5.
    auto script = InputScript::Parse("0 wait-scene Menu\n+0.5 tap garage-next\n+1 tap garage-play\n"
                                     "+0 wait-scene Run\n+2 tap pause\n+0.5 tap gone\n+9 tap never\n",
                                     &error);
    ASSERT_TRUE(script) << error;
    SceneRecorder r;
    r.refuse = "gone";
    script->RunDue(3.0, r);
    EXPECT_TRUE(r.log.empty()) << "still on the splash";
    EXPECT_TRUE(script->Waiting());
    r.scene = "Menu";
    script->RunDue(3.2, r);  // the menu took over at 3.2
    script->RunDue(3.69, r);
    EXPECT_TRUE(r.log.empty());
    script->RunDue(3.7, r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"tap garage-next"}));
    script->RunDue(4.7, r);
    EXPECT_EQ(r.log.back(), "tap garage-play");
    r.scene = "Run";
    script->RunDue(6.0, r);
    script->RunDue(7.99, r);
    EXPECT_EQ(r.log.size(), 2u);
    script->RunDue(8.0, r);
    EXPECT_EQ(r.log.back(), "tap pause");
    EXPECT_FALSE(script->Failed());
    // By 30.0 both remaining taps are past their times, 8.5 and 17.5. The first is refused, and
    // that must stop the script before the second reaches the target.
    script->RunDue(30.0, r);
    EXPECT_TRUE(script->Failed());
    EXPECT_EQ(script->Error(), "line 6: tap gone: not active");
    EXPECT_EQ(r.log.back(), "tap pause") << "nothing runs after a failed step";
}
