// The record's text form (the cloud copy) and the description form of the save tool.
#include "SaveTestUtil.h"

#include "services/save/GameDataText.h"

#include <gtest/gtest.h>

using namespace savetest;

TEST(SaveText, IsCompactWithKeysInFieldOrder) {
    // A new record already holds both optional lists, which is why they can be filled through ->
    // without being created first.
    GameData d;
    d.multiPlier2X = true;
    d.unlocked.Add(true);
    d.unlocked.Add(false);
    d.klaksonUnlocked->Add(true);
    d.shdUnlocked->Add(false);
    d.busStats.Add({1, 2, 3, 4});
    d.coin = -3;
    // The whole string is compared, so key order, the absence of spaces and the writing of a false
    // flag such as removedAds all count.
    EXPECT_EQ(GameDataText::ToJson(d),
              R"({"multiPlier2X":true,"removedAds":false,"unlocked":[true,false],"klaksonUnlocked":[true],)"
              R"("shdUnlocked":[false],"busStats":[{"str":1,"spd":2,"hnd":3,"brk":4}],"coin":-3})");
    // An absent list loses its key altogether; it is not written as null or as an empty array.
    d.klaksonUnlocked.reset();
    EXPECT_EQ(GameDataText::ToJson(d).find("klaksonUnlocked"), std::string::npos);
}

TEST(SaveText, ReadsIntoANewRecordEntryByEntry) {
    // The keys are out of field order, and "future" and "extra" are unknown to the record; both
    // must be accepted without an error. multiPlier2X is left out and keeps its default.
    const GameDataResult r = GameDataText::FromJson(
        R"({"coin":1500,"unlocked":[true,false,true,false,true,true],"future":{"x":[1,2]},)"
        R"("busStats":[{"brk":4,"str":1,"extra":9},{}],"removedAds":true,"shdUnlocked":[]})");
    ASSERT_TRUE(r) << r.error;
    const GameData& d = *r.record;
    EXPECT_EQ(d.coin, 1500);
    EXPECT_TRUE(d.removedAds);
    EXPECT_FALSE(d.multiPlier2X);
    // lengths as in the text; a new record's lists grow from their reserved room
    EXPECT_EQ(d.unlocked.items(), (std::vector<bool>{true, false, true, false, true, true}));
    // Each Add raises the version by one, so six entries give version 6, while the reserved ten
    // slots are still enough and the capacity does not grow.
    EXPECT_EQ(d.unlocked.Capacity(), 10);
    EXPECT_EQ(d.unlocked.Version(), 6);
    // Numbers missing from a bus entry become 0: {"brk":4,"str":1} reads as {1, 0, 0, 4}, and {}
    // as four zeros.
    EXPECT_EQ(d.busStats.items(), (std::vector<BusUpgrade>{{1, 0, 0, 4}, {0, 0, 0, 0}}));
    EXPECT_EQ(d.busStats.Capacity(), 5);
    // An empty array gives a list that is present with no entries, which is different from a
    // missing key.
    ASSERT_TRUE(d.shdUnlocked);
    EXPECT_EQ(d.shdUnlocked->Count(), 0);
    // a list the text lacks stays absent, as in a file from before it existed
    EXPECT_FALSE(d.klaksonUnlocked);
}

TEST(SaveText, RoundTripsEveryFixtureRecord) {
    for (const std::string& name : FixtureNames()) {
        const GameDataResult described = GameDataText::FromDescriptionText(ReadText(FixtureDir() / (name + ".json")));
        ASSERT_TRUE(described) << name << ": " << described.error;
        // The compact text carries no capacity or version, so the comparison is text against text:
        // record to text, text to record, and back to the same text.
        const std::string text = GameDataText::ToJson(*described.record);
        const GameDataResult back = GameDataText::FromJson(text);
        ASSERT_TRUE(back) << name << ": " << back.error;
        EXPECT_EQ(GameDataText::ToJson(*back.record), text) << name;
    }
}

TEST(SaveText, RefusesTextThatIsNotARecord) {
    // Each message is only a part of the expected error. 2147483648 is one above the largest int32
    // and -2147483649 one below the smallest, so a reader that wrapped or clamped the value would
    // fail here. Errors inside lists name the entry, counted from 0.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not valid JSON"},
        {"[true]", "not a JSON object"},
        {R"({"coin":"many"})", "'coin' is not a whole number in the int32 range"},
        {R"({"coin":2147483648})", "'coin' is not a whole number in the int32 range"},
        {R"({"coin":-2147483649})", "'coin' is not a whole number in the int32 range"},
        {R"({"coin":1.5})", "'coin' is not a whole number in the int32 range"},
        {R"({"removedAds":1})", "'removedAds' is not true or false"},
        {R"({"unlocked":[true,0]})", "entry 1 of 'unlocked' is not true or false"},
        {R"({"klaksonUnlocked":{}})", "'klaksonUnlocked' is not an array"},
        {R"({"busStats":[{"str":1},3]})", "entry 1 of 'busStats' is not an object"},
        {R"({"busStats":[{"spd":1e10}]})", "'spd' of busStats entry 0 is not a whole number"},
    };
    for (const auto& [text, message] : cases) {
        const GameDataResult r = GameDataText::FromJson(text);
        EXPECT_FALSE(r) << text;
        EXPECT_NE(r.error.find(message), std::string::npos) << text << ": " << r.error;
    }
    // the edges of int32 are fine
    const GameDataResult edge = GameDataText::FromJson(R"({"coin":-2147483648})");
    ASSERT_TRUE(edge) << edge.error;
    // Paired with the refused -2147483649 above, this fixes the lower bound to the exact value.
    EXPECT_EQ(edge.record->coin, INT32_MIN);
}

TEST(SaveDescription, CarriesCapacityAndVersionAndChecksThem) {
    // A description has two parts: the values under "record" and, under "lists", the capacity and
    // version of each list. These are taken as given, not worked out from the entries: one entry
    // may have capacity 9 and version 123, and a negative version is valid.
    const GameDataResult r = GameDataText::FromDescriptionText(
        R"({"record":{"unlocked":[true],"busStats":[{}],"coin":7},)"
        R"("lists":{"unlocked":{"capacity":9,"version":123},"busStats":{"capacity":1,"version":-4}}})");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.record->unlocked.Capacity(), 9);
    EXPECT_EQ(r.record->unlocked.Version(), 123);
    EXPECT_EQ(r.record->busStats.Capacity(), 1);
    EXPECT_EQ(r.record->busStats.Version(), -4);
    // Flags the input left out come back with their defaults, while the two optional lists, absent
    // from the input, appear in neither part.
    EXPECT_EQ(GameDataText::DescribeText(*r.record),
              R"({"record":{"multiPlier2X":false,"removedAds":false,"unlocked":[true],"busStats":)"
              R"([{"str":0,"spd":0,"hnd":0,"brk":0}],"coin":7},"lists":{"unlocked":{"capacity":9,"version":123},)"
              R"("busStats":{"capacity":1,"version":-4}}})");

    // The capacity must be at least the entry count; here two entries do not fit in one slot.
    const GameDataResult small = GameDataText::FromDescriptionText(
        R"({"record":{"unlocked":[true,true]},"lists":{"unlocked":{"capacity":1,"version":2}}})");
    EXPECT_FALSE(small);
    EXPECT_NE(small.error.find("capacity 1 for 2 entries"), std::string::npos) << small.error;
    // The "record" part is required, even when "lists" is there.
    EXPECT_FALSE(GameDataText::FromDescriptionText(R"({"lists":{}})"));

    // room for more booleans than a save file holds is refused; empty bus slots cost nothing
    const GameDataResult huge = GameDataText::FromDescriptionText(
        R"({"record":{"unlocked":[true]},"lists":{"unlocked":{"capacity":2000000000,"version":1}}})");
    EXPECT_FALSE(huge);
    EXPECT_NE(huge.error.find("'unlocked' has capacity 2000000000; a save file has room for at most"),
              std::string::npos) << huge.error;
    EXPECT_TRUE(GameDataText::FromDescriptionText(
        R"({"record":{"busStats":[]},"lists":{"busStats":{"capacity":2000000000,"version":1}}})"));
}
