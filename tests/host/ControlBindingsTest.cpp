/*
 * Drives the control map that ties named actions to keyboard keys and pad buttons, first as plain
 * data and then through a running scene. The early tests load the same small default map, change
 * it with Assign, Clear or FromJson, and read it back by action or by key. The last test registers
 * a Presser with a Runtime, so presses travel from the runtime's own bindings to the presser and
 * end up in its log. SetDefaults comes first on a map, since the actions come from there.
 */
#include "host/ControlBindings.h"
#include "host/ControlPresser.h"
#include "host/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::ActionBinding;
using host::BindingDevice;
using host::ControlBindings;

namespace {

// The bool picks how a press reaches the presser: camera, with true, is tapped, while gas and horn
// are held and released. Camera starts with one key so that the slot tests can append a second.
std::vector<ActionBinding> Defaults() {
    return {{"gas", false, {"W", "Up"}, {"dpup", "righttrigger"}},
            {"horn", false, {"H", "Space"}, {"a"}},
            {"camera", true, {"C"}, {"y"}}};
}

std::vector<std::string> Keys(const ControlBindings& b, const char* action) { return b.Find(action)->keys; }

TEST(ControlBindingsTest, AKeyTakenFromAnotherActionLeavesIt) {
    ControlBindings b;
    b.SetDefaults(Defaults());
    EXPECT_EQ(b.Conflicts("gas", BindingDevice::Keyboard, "Space"), std::vector<std::string>{"horn"});
    EXPECT_TRUE(b.Conflicts("horn", BindingDevice::Keyboard, "Space").empty()) << "its own key is no conflict";
    // Slot 0 of gas held W, which Space replaces; Up stays in slot 1, and horn closes up to H
    // alone.
    ASSERT_TRUE(b.Assign("gas", BindingDevice::Keyboard, 0, "Space"));
    EXPECT_EQ(Keys(b, "gas"), (std::vector<std::string>{"Space", "Up"}));
    EXPECT_EQ(Keys(b, "horn"), std::vector<std::string>{"H"});
    EXPECT_EQ(b.ForKey("Space")->action, "gas");
    EXPECT_EQ(b.ForKey("W"), nullptr) << "the replaced key presses nothing";
    EXPECT_EQ(b.ForPad("a")->action, "horn") << "the pad's map is its own";
    EXPECT_FALSE(b.IsDefault());
    b.ResetToDefaults();
    EXPECT_TRUE(b.IsDefault());
    EXPECT_EQ(b.ForKey("W")->action, "gas");
}

TEST(ControlBindingsTest, SlotsAreBoundedAndAKeyIsNeverTwiceInOneAction) {
    ControlBindings b;
    b.SetDefaults(Defaults());
    b.Assign("camera", BindingDevice::Keyboard, 5, "V");  // appended as the second key
    EXPECT_EQ(Keys(b, "camera"), (std::vector<std::string>{"C", "V"}));
    b.Assign("camera", BindingDevice::Keyboard, 5, "B");  // full: the last slot changes
    EXPECT_EQ(Keys(b, "camera"), (std::vector<std::string>{"C", "B"}));
    // B already sits in slot 1, so writing it over C in slot 0 also removes the old copy and
    // leaves one key.
    b.Assign("camera", BindingDevice::Keyboard, 0, "B");  // moved to the first slot
    EXPECT_EQ(Keys(b, "camera"), std::vector<std::string>{"B"});
    EXPECT_FALSE(b.Assign("nothing", BindingDevice::Keyboard, 0, "X"));
    EXPECT_FALSE(b.Assign("camera", BindingDevice::Keyboard, 0, ""));
    b.Clear("camera", BindingDevice::Keyboard, 0);
    EXPECT_TRUE(Keys(b, "camera").empty());
}

TEST(ControlBindingsTest, TheStoredMapSurvivesARoundTripAndDamageCannotBreakIt) {
    ControlBindings b;
    b.SetDefaults(Defaults());
    b.Assign("horn", BindingDevice::Gamepad, 0, "x");
    const std::string stored = b.ToJson();
    ControlBindings c;
    c.SetDefaults(Defaults());
    ASSERT_TRUE(c.FromJson(stored));
    EXPECT_EQ(c.ToJson(), stored);

    struct Case {
        const char* text;
        bool read;
        std::vector<std::string> gas, horn;
    };
    // In the fourth row the second G, the empty text and the number are skipped, K takes slot 1,
    // and L finds both slots full.
    const Case cases[] = {
        {"not json", false, {"W", "Up"}, {"H", "Space"}},
        {"[1,2]", false, {"W", "Up"}, {"H", "Space"}},
        {R"({"gas":{"keys":["G"]}})", true, {"G"}, {"H", "Space"}},                      // horn keeps its defaults
        {R"({"gas":{"keys":["G","G","",7,"K","L"]}})", true, {"G", "K"}, {"H", "Space"}},  // bounded, no repeats
        {R"({"gas":{"keys":["H"]},"horn":{"keys":["H","J"]}})", true, {"H"}, {"J"}},       // one key, one action
        {R"({"gas":"W","ufo":{"keys":["U"]}})", true, {"W", "Up"}, {"H", "Space"}},        // junk is ignored
    };
    for (const Case& k : cases) {
        ControlBindings d;
        d.SetDefaults(Defaults());
        d.Assign("gas", BindingDevice::Keyboard, 0, "Q");  // a failed read leaves the map as it was
        // Assign made this Q and Up, unlike the defaults, so a failed read that fell back to the
        // defaults would show.
        const auto before = Keys(d, "gas");
        EXPECT_EQ(d.FromJson(k.text), k.read) << k.text;
        // An accepted read starts from the defaults, not the current map: the last row has no
        // usable gas list and still expects W instead of Q.
        EXPECT_EQ(Keys(d, "gas"), k.read ? k.gas : before) << k.text;
        if (k.read) {
            EXPECT_EQ(Keys(d, "horn"), k.horn) << k.text;
        }
    }
}

// A scene's presser that writes down what it is asked.
class Presser : public host::Behaviour<Presser>, public host::ControlPresser {
public:
    std::vector<std::string> log;
    void OnEnable() override { host::Runtime::Current().AddControlPresser(this, this); }
    void OnDisable() override { host::Runtime::Current().RemoveControlPresser(this); }
    void Hold(std::string_view n) override { log.push_back("hold " + std::string(n)); }
    void Release(std::string_view n) override { log.push_back("release " + std::string(n)); }
    void Tap(std::string_view n) override { log.push_back("tap " + std::string(n)); }
};

TEST(ControlBindingsTest, TwoKeysOfOneActionHoldItUntilTheLastLetsGoEvenAcrossARemap) {
    host::Runtime rt;
    Presser* p = nullptr;
    {
        host::BuildScope build;
        p = rt.CreateObject("Presser")->AddComponent<Presser>();
    }
    rt.Step(0.02f);
    ControlBindings& b = rt.bindings;
    b.SetDefaults(Defaults());
    // The third argument names the source of the press, and the matching Unpress passes the same
    // text.
    b.Press(BindingDevice::Keyboard, "W", "key:W");
    b.Press(BindingDevice::Keyboard, "Up", "key:Up");
    b.Press(BindingDevice::Keyboard, "C", "key:C");
    // Up still holds gas, so nothing is logged yet.
    b.Unpress(BindingDevice::Keyboard, "W", "key:W");
    b.Assign("horn", BindingDevice::Keyboard, 0, "Up");  // remapped while held
    b.Unpress(BindingDevice::Keyboard, "Up", "key:Up");  // still lets go of the gas it held
    b.Press(BindingDevice::Gamepad, "a", "pad:a");
    // Only horn is still held, by the pad button; camera was a tap and gets no release, though C
    // was never let go.
    b.ReleaseAll();
    EXPECT_EQ(p->log, (std::vector<std::string>{"hold gas", "tap camera", "release gas", "hold horn", "release horn"}));
}

}  // namespace
