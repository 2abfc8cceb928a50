// The binary save encoding against the reference serialiser's files, the other stream
// shapes the format allows, and the reader's behaviour on damaged input.
#include "SaveTestUtil.h"

#include "services/save/GameData.h"
#include "services/save/GameDataText.h"
#include "services/save/Nrbf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

using namespace savetest;

namespace {

std::vector<uint8_t> FixtureBytes(const std::string& name) { return ReadBytes(FixtureDir() / (name + ".wk")); }

GameData FixtureRecord(const std::string& name) {
    GameDataResult r = GameDataText::FromDescriptionText(ReadText(FixtureDir() / (name + ".json")));
    EXPECT_TRUE(r) << r.error;
    return r ? *r.record : GameData{};
}

size_t FindBytes(const std::vector<uint8_t>& haystack, std::string_view needle, size_t from = 0) {
    const auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(), needle.begin(),
                                needle.end(), [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    return it == haystack.end() ? std::string::npos : static_cast<size_t>(it - haystack.begin());
}

// Hand-written streams for shapes our own writer never produces.
class Stream {
public:
    Stream& u8(int v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Stream& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& str(std::string_view s) {
        size_t n = s.size();
        do {
            uint8_t c = n & 0x7F;
            n >>= 7;
            if (n) c |= 0x80;
            b.push_back(c);
        } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Stream& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Stream& library(int32_t id, std::string_view name = "Assembly-CSharp") { return u8(12).i32(id).str(name); }
    Stream& ref(int32_t id) { return u8(9).i32(id); }
    Stream& end() { return u8(11); }
    // A class record with member types: members are (name, binary type, extra) where
    // extra is a primitive type for 0 and 7, a class name for 3.
    struct M {
        std::string_view name;
        int type;
        int prim = 0;
        std::string_view cls = {};
    };
    Stream& classRecord(int32_t id, std::string_view name, std::initializer_list<M> members, int32_t library = 0) {
        u8(library ? 5 : 4).i32(id).str(name).i32(static_cast<int32_t>(members.size()));
        for (const M& m : members) str(m.name);
        for (const M& m : members) u8(m.type);
        for (const M& m : members) {
            if (m.type == 0 || m.type == 7) u8(m.prim);
            if (m.type == 3) str(m.cls);
            if (m.type == 4) str(m.cls).i32(library);
        }
        if (library) i32(library);
        return *this;
    }
    Stream& boolArray(int32_t id, std::initializer_list<int> values) {
        u8(15).i32(id).i32(static_cast<int32_t>(values.size())).u8(1);
        for (int v : values) u8(v);
        return *this;
    }
    std::vector<uint8_t> b;
};

constexpr std::string_view kBoolList =
    "System.Collections.Generic.List`1[[System.Boolean, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
constexpr std::string_view kOldBoolList =
    "System.Collections.Generic.List`1[[System.Boolean, mscorlib, Version=2.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
constexpr std::string_view kBusList =
    "System.Collections.Generic.List`1[[BusUpgrade, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, "
    "PublicKeyToken=null]]";

// The list members with types, as the reference writes them.
std::initializer_list<Stream::M> BoolListMembers() {
    static const std::initializer_list<Stream::M> m = {{"_items", 7, 1}, {"_size", 0, 8}, {"_version", 0, 8}};
    return m;
}

std::vector<bool> Bools(const GrowableList<bool>& l) { return l.items(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// The reference serialiser's files

class Fixture : public ::testing::TestWithParam<std::string> {};

// Both ways of reading: the straight path for the reference layout and the general reader.
TEST_P(Fixture, DecodesToItsDescription) {
    const auto bytes = FixtureBytes(GetParam());
    ASSERT_FALSE(bytes.empty());
    const std::string description = Trimmed(ReadText(FixtureDir() / (GetParam() + ".json")));
    for (const GameDataResult& r : {GameData::FromBytes(bytes), nrbf::DecodeGeneral(bytes)}) {
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(GameDataText::DescribeText(*r.record), description);
    }
}

TEST_P(Fixture, DescriptionEncodesToTheSameBytes) {
    EXPECT_EQ(nrbf::Encode(FixtureRecord(GetParam())), FixtureBytes(GetParam()));
}

TEST_P(Fixture, ToBytesHandsBackTheWholeBufferAndFromBytesIgnoresThePadding) {
    const GameData record = FixtureRecord(GetParam());
    const std::vector<uint8_t> stream = FixtureBytes(GetParam());
    const std::vector<uint8_t> buffer = GameData::ToBytes(record);
    // the memory buffer starts at 256 bytes and doubles: 1237..1664 bytes sit in 2048
    EXPECT_EQ(buffer.size(), 2048u);
    ASSERT_GE(buffer.size(), stream.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(stream.size()), buffer.end(),
                            [](uint8_t b) { return b == 0; }));
    const GameDataResult back = GameData::FromBytes(buffer);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.record, record);
}

// The buffer grows as the reference's does when one write is larger than the buffer: a
// Boolean array goes in as pieces of up to 4096 bytes, and a piece that needs more than
// twice the capacity makes the capacity just what it needs.
TEST(SaveWriter, ToBytesFollowsTheBufferThroughALargeArray) {
    struct Case {
        int32_t capacity;
        size_t buffer;
    };
    // the unlocked array's elements start at byte 1156, with the buffer at 2048;
    // 3000 slots: 1156 + 3000 = 4156 > 4096, so 4156; the next write doubles it to 8312.
    // 5000 slots: 4096 then 904: 5252, then 6156 > 5252 so twice that, 10504.
    const Case cases[] = {{3000, 8312}, {5000, 10504}};
    for (const Case& c : cases) {
        GameData d;
        d.unlocked = GrowableList<bool>::Restore({true}, c.capacity, 1);
        const std::vector<uint8_t> stream = nrbf::Encode(d);
        ASSERT_EQ(FindBytes(stream, std::string_view("\x0F\x07\x00\x00\x00", 5)) + 10, 1156u);
        const std::vector<uint8_t> buffer = GameData::ToBytes(d);
        EXPECT_EQ(buffer.size(), c.buffer) << c.capacity;
        EXPECT_TRUE(std::equal(stream.begin(), stream.end(), buffer.begin()));
        const GameDataResult back = GameData::FromBytes(buffer);
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(*back.record, d);
    }
}

// Every cut-off file is refused, with the place it ends.
TEST_P(Fixture, EveryTruncationFailsCleanly) {
    const auto bytes = FixtureBytes(GetParam());
    for (size_t n = 0; n < bytes.size(); ++n) {
        const GameDataResult r = GameData::FromBytes(std::span(bytes.data(), n));
        ASSERT_FALSE(r) << "a prefix of " << n << " bytes decoded";
        ASSERT_NE(r.error.find(" at offset "), std::string::npos) << r.error;
    }
}

// Any single changed byte either decodes to a record that is stable through another
// round trip or is refused with a message; the sanitizer builds check that nothing is
// read outside the input on the way.
TEST_P(Fixture, SingleByteCorruptionsFailCleanly) {
    const auto original = FixtureBytes(GetParam());
    int refused = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        for (uint8_t change : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
            std::vector<uint8_t> bytes = original;
            bytes[i] ^= change;
            const GameDataResult r = GameData::FromBytes(bytes);
            const GameDataResult general = nrbf::DecodeGeneral(bytes);
            ASSERT_EQ(r.record, general.record) << "byte " << i;  // the straight path agrees with the reader
            if (!r) {
                ++refused;
                ASSERT_NE(r.error.find(" at offset "), std::string::npos) << r.error;
                continue;
            }
            const GameDataResult again = GameData::FromBytes(nrbf::Encode(*r.record));
            ASSERT_TRUE(again) << again.error;
            ASSERT_EQ(*again.record, *r.record);
        }
    }
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Save, Fixture, ::testing::ValuesIn(FixtureNames()));

// ---------------------------------------------------------------------------------------
// The writer

TEST(SaveWriter, NullRunsUseTheRecordForTheirLength) {
    // capacity - count nulls at the end of the bus array: 1 → ObjectNull, 2..255 →
    // ObjectNullMultiple256, from 256 → ObjectNullMultiple
    struct Case {
        int32_t capacity;
        std::vector<uint8_t> tail;
    };
    const Case cases[] = {
        {2, {0x0A}},
        {3, {0x0D, 0x02}},
        {256, {0x0D, 0xFF}},
        {257, {0x0E, 0x00, 0x01, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        GameData d;
        d.busStats = GrowableList<BusUpgrade>::Restore({BusUpgrade{1, 2, 3, 4}}, c.capacity, 1);
        const std::vector<uint8_t> bytes = nrbf::Encode(d);
        // after the array's one reference come the nulls, then the first bus record (type 5)
        const size_t ref = FindBytes(bytes, "\x0A" "BusUpgrade", 0);  // array's element class
        ASSERT_NE(ref, std::string::npos);
        const size_t tailAt = ref + 11 + 4 + 5;  // class name, library id, one reference
        ASSERT_LT(tailAt + c.tail.size(), bytes.size());
        EXPECT_TRUE(std::equal(c.tail.begin(), c.tail.end(), bytes.begin() + static_cast<std::ptrdiff_t>(tailAt)))
            << "capacity " << c.capacity;
        EXPECT_EQ(bytes[tailAt + c.tail.size()], 0x05) << "capacity " << c.capacity;
        const GameDataResult back = GameData::FromBytes(bytes);
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(back.record->busStats.Capacity(), c.capacity);
        EXPECT_EQ(*back.record, d);
    }
}

TEST(SaveWriter, EmptyListsAndAbsentListsRoundTrip) {
    GameData d;  // nothing added: capacity 5, 0, 5, 5
    d.coin = -7;
    GameDataResult back = GameData::FromBytes(nrbf::Encode(d));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.record, d);

    d.klaksonUnlocked.reset();
    d.shdUnlocked.reset();
    back = GameData::FromBytes(nrbf::Encode(d));
    ASSERT_TRUE(back) << back.error;
    EXPECT_FALSE(back.record->klaksonUnlocked);
    EXPECT_FALSE(back.record->shdUnlocked);
    EXPECT_EQ(*back.record, d);
}

TEST(SaveWriter, ListsGrowAsThePlatformsListsDo) {
    GameData d;
    EXPECT_EQ(d.unlocked.Capacity(), 5);
    EXPECT_EQ(d.klaksonUnlocked->Capacity(), 0);
    EXPECT_EQ(d.shdUnlocked->Capacity(), 5);
    EXPECT_EQ(d.busStats.Capacity(), 5);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 17; ++i) {
        d.klaksonUnlocked->Add(false);
        capacities.push_back(d.klaksonUnlocked->Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 4, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32}));
    EXPECT_EQ(d.klaksonUnlocked->Version(), 17);
    for (int i = 0; i < 6; ++i) d.unlocked.Add(true);
    EXPECT_EQ(d.unlocked.Capacity(), 10);
    // a decoded list keeps its stored state and grows from there
    GrowableList<bool> stored = GrowableList<bool>::Restore({true, false}, 2, 41);
    stored.Add(true);
    EXPECT_EQ(stored.Capacity(), 4);
    EXPECT_EQ(stored.Version(), 42);
}

// ---------------------------------------------------------------------------------------
// Other shapes the reader accepts

// One stream with what our own writer never does: members in another order, an unknown
// member, objects written in place, a library record in a value position, metadata
// reused across classes, a reference back to an object written before the root, the bus
// array as an object array holding a reference, an in-place entry and every kind of null.
TEST(SaveReader, AcceptsTheOtherShapesOfTheFormat) {
    Stream s;
    s.header(1);
    // the bus list before the root, pointing at its array further on
    s.classRecord(30, kBusList, {{"_version", 0, 8}, {"_size", 0, 8}, {"_items", 5}});
    s.i32(77).i32(2).ref(31);
    s.library(2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    s.classRecord(1, "GameData",
                  {{"coin", 0, 8},
                   {"busStats", 3, 0, kBusList},
                   {"note", 1},
                   {"unlocked", 3, 0, kBoolList},
                   {"removedAds", 0, 1},
                   {"multiPlier2X", 0, 1},
                   {"shdUnlocked", 3, 0, kBoolList}},
                  2);
    s.i32(-5);  // coin
    s.ref(30);  // busStats, written earlier
    s.u8(6).i32(40).str("from a later version");  // unknown member, a string in place
    // unlocked: the list in place, its items in place
    s.classRecord(10, kBoolList, {{"_size", 0, 8}, {"_items", 7, 1}, {"_version", 0, 8}});
    s.i32(2);
    s.boolArray(11, {1, 0, 0});
    s.i32(9);
    s.u8(1).u8(0);  // removedAds, multiPlier2X
    s.ref(20);      // shdUnlocked, further on
    // shdUnlocked reuses the layout of the first list (member order _size, _items, _version)
    s.u8(1).i32(20).i32(10).i32(1).ref(21).i32(3);
    s.boolArray(21, {1, 0});
    // the bus array: an object array of 8 with two entries
    s.u8(16).i32(31).i32(8);
    s.library(3, "Another, Version=1.0.0.0");
    s.classRecord(50, "BusUpgrade", {{"brk", 0, 8}, {"hnd", 0, 8}, {"spd", 0, 8}, {"str", 0, 8}}, 3);
    s.i32(4).i32(3).i32(2).i32(1);
    s.ref(51);
    s.u8(10);              // one null
    s.u8(13).u8(2);        // a short run
    s.u8(14).i32(3);       // a long run
    s.u8(1).i32(51).i32(50).i32(40).i32(30).i32(20).i32(10);
    s.end();

    const GameDataResult r = GameData::FromBytes(s.b);
    ASSERT_TRUE(r) << r.error;
    const GameData& d = *r.record;
    EXPECT_FALSE(d.multiPlier2X);
    EXPECT_TRUE(d.removedAds);
    EXPECT_EQ(d.coin, -5);
    EXPECT_EQ(Bools(d.unlocked), (std::vector<bool>{true, false}));
    EXPECT_EQ(d.unlocked.Capacity(), 3);
    EXPECT_EQ(d.unlocked.Version(), 9);
    EXPECT_FALSE(d.klaksonUnlocked);
    ASSERT_TRUE(d.shdUnlocked);
    EXPECT_EQ(Bools(*d.shdUnlocked), (std::vector<bool>{true}));
    EXPECT_EQ(d.shdUnlocked->Capacity(), 2);
    EXPECT_EQ(d.shdUnlocked->Version(), 3);
    EXPECT_EQ(d.busStats.items(), (std::vector<BusUpgrade>{{1, 2, 3, 4}, {10, 20, 30, 40}}));
    EXPECT_EQ(d.busStats.Capacity(), 8);
    EXPECT_EQ(d.busStats.Version(), 77);
}

// Members without types (each value a record of its own), a null horn-tune list and the
// list class of an older core library.
TEST(SaveReader, AcceptsUntypedMembersNullListsAndOlderLibraryNames) {
    Stream s;
    s.header(1).library(2, "Assembly-CSharp");
    s.u8(3).i32(1).str("GameData").i32(7);  // ClassWithMembers: values carry their own types
    for (auto n : {"multiPlier2X", "removedAds", "unlocked", "klaksonUnlocked", "shdUnlocked", "busStats", "coin"})
        s.str(n);
    s.i32(2);
    s.u8(8).u8(1).u8(1).u8(8).u8(1).u8(0).ref(3).u8(10).u8(10).ref(4).u8(8).u8(8).i32(12345);
    s.u8(2).i32(3).str(kOldBoolList).i32(3).str("_items").str("_size").str("_version");
    s.ref(5).u8(8).u8(8).i32(1).u8(8).u8(8).i32(1);
    s.u8(2).i32(4).str(kBusList).i32(3).str("_items").str("_size").str("_version");
    s.ref(6).u8(8).u8(8).i32(1).u8(8).u8(8).i32(1);
    s.boolArray(5, {1});
    s.u8(7).i32(6).u8(0).i32(1).i32(1).u8(2);  // BinaryArray of Object
    s.ref(7);
    s.u8(3).i32(7).str("BusUpgrade").i32(4).str("str").str("spd").str("hnd").str("brk").i32(2);
    for (int v : {5, 6, 7, 8}) s.u8(8).u8(8).i32(v);
    s.end();

    const GameDataResult r = GameData::FromBytes(s.b);
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.record->multiPlier2X);
    EXPECT_EQ(r.record->coin, 12345);
    EXPECT_EQ(Bools(r.record->unlocked), std::vector<bool>{true});
    EXPECT_FALSE(r.record->klaksonUnlocked);
    EXPECT_FALSE(r.record->shdUnlocked);
    EXPECT_EQ(r.record->busStats.items(), (std::vector<BusUpgrade>{{5, 6, 7, 8}}));
}

// ---------------------------------------------------------------------------------------
// What the reader refuses, and how it says so

namespace {

struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* message;
};

void SetI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

TEST(SaveReader, NamesWhatIsWrongAndWhere) {
    // offsets in typical.wk, found by content so the table reads on its own
    const std::vector<uint8_t> typical = FixtureBytes("typical");
    const size_t gameData = FindBytes(typical, "\x08GameData");
    const size_t coinName = FindBytes(typical, "\x04" "coin");
    const size_t items = FindBytes(typical, "_version") + 8 + 6;  // first list: member types, then values
    const size_t firstArray = FindBytes(typical, std::string_view("\x0F\x07\x00\x00\x00", 5));
    const size_t busArray = FindBytes(typical, std::string_view("\x07\x0A\x00\x00\x00", 5));
    const size_t nullRun = FindBytes(typical, std::string_view("\x0D\x08", 2));
    const size_t classWithId = FindBytes(typical, std::string_view("\x01\x04\x00\x00\x00\x03", 6));
    ASSERT_NE(gameData, std::string::npos);
    ASSERT_NE(coinName, std::string::npos);
    ASSERT_NE(firstArray, std::string::npos);
    ASSERT_NE(busArray, std::string::npos);
    ASSERT_NE(nullRun, std::string::npos);
    ASSERT_NE(classWithId, std::string::npos);
    ASSERT_GT(nullRun, busArray);

    const Damage cases[] = {
        {"not a stream", [](auto& b) { b[0] = 0x42; }, "not a serialisation stream"},
        {"format version", [](auto& b) { SetI32(b, 9, 2); }, "unsupported format version 2.0"},
        {"root id", [](auto& b) { SetI32(b, 1, 99); }, "root object 99 does not exist"},
        {"root class", [&](auto& b) { b[gameData + 5] = 'X'; }, "root object is not a GameData"},
        {"missing coin", [&](auto& b) { b[coinName + 4] = 'm'; }, "GameData has no member 'coin'"},
        {"list size", [&](auto& b) { SetI32(b, items + 5, 21); }, "list 'unlocked' has _size 21 outside its 20 items"},
        {"dangling reference", [&](auto& b) { SetI32(b, items + 1, 99); },
         "_items of list 'unlocked' refers to object 99, which does not exist"},
        {"boolean value", [&](auto& b) { b[firstArray + 10] = 2; }, "Boolean value 2"},
        {"array length", [&](auto& b) { SetI32(b, firstArray + 5, 0x7FFFFFFF); },
         "array length 2147483647 exceeds the"},
        {"null run", [&](auto& b) { b[nullRun + 1] = 9; }, "null run of 9 overruns the array's 8 remaining elements"},
        {"metadata", [&](auto& b) { SetI32(b, classWithId + 5, 77); },
         "refers to the layout of object 77, which is not defined before it"},
        {"record type", [&](auto& b) { b[busArray] = 0x2A; }, "unexpected record type 42"},
        {"end record", [](auto& b) { b.back() = 0x0A; }, "unexpected record type 10"},
        {"duplicate id", [&](auto& b) { SetI32(b, firstArray + 1, 3); }, "object id 3 defined twice"},
    };
    for (const Damage& c : cases) {
        std::vector<uint8_t> bytes = typical;
        c.apply(bytes);
        const GameDataResult r = GameData::FromBytes(bytes);
        EXPECT_FALSE(r) << c.what;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(" at offset "), std::string::npos) << c.what << ": " << r.error;
    }
}

// Lengths are believed only as far as the bytes that are there; nesting and long runs
// of records end.
TEST(SaveReader, NeverAllocatesOrRecursesBeyondWhatTheInputJustifies) {
    struct Case {
        const char* what;
        Stream stream;
        const char* message;
    };
    std::vector<Case> cases;
    {
        Stream s;  // booleans must all be there
        s.header().u8(15).i32(5).i32(1000000000).u8(1).u8(0).end();
        cases.push_back({"boolean array", s, "array length 1000000000 exceeds the"});
    }
    {
        Stream s;
        s.header().u8(7).i32(5).u8(0).i32(1).i32(1000).u8(0).u8(8).i32(1).end();
        cases.push_back({"int array", s, "array length 1000 exceeds the"});
    }
    {
        Stream s;
        s.header().u8(7).i32(5).u8(2).i32(3).i32(65536).i32(65536).i32(65536).u8(2).u8(14).i32(1).end();
        cases.push_back({"rectangular array", s, "array of more than 2147483591 elements"});
    }
    {
        Stream s;
        s.header().u8(7).i32(5).u8(2).i32(0x7FFFFFFF).end();
        cases.push_back({"array rank", s, "array of rank 2147483647"});
    }
    {
        Stream s;
        s.header().u8(4).i32(5).str("X").i32(0x7FFFFFFF).end();
        cases.push_back({"member count", s, "claims 2147483647 members"});
    }
    {
        Stream s;
        s.header().u8(6).i32(5).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x07).end();
        cases.push_back({"string length", s, "exceeds the"});
    }
    {
        Stream s;  // arrays inside arrays, 200 deep
        s.header();
        for (int i = 0; i < 200; ++i) s.u8(16).i32(100 + i).i32(1);
        cases.push_back({"nesting", s, "objects nested too deeply"});
    }
    {
        Stream s;  // many records, no end
        s.header();
        for (int i = 0; i < 20000; ++i) s.library(i + 1, "L");
        cases.push_back({"no end record", s, "data ends before the end record"});
    }
    {
        Stream s;
        s.header().u8(16).i32(5).i32(2).u8(14).i32(0).end();
        cases.push_back({"empty null run", s, "null run of 0"});
    }
    for (const Case& c : cases) {
        const GameDataResult r = GameData::FromBytes(c.stream.b);
        EXPECT_FALSE(r) << c.what;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
    }

    // A run of nulls may stand for any number of empty slots: a bus list with room for a
    // billion entries is a few bytes and costs no memory (its capacity is a number).
    GameData roomy;
    roomy.busStats = GrowableList<BusUpgrade>::Restore({BusUpgrade{1, 1, 1, 1}}, 1000000000, 1);
    const std::vector<uint8_t> bytes = nrbf::Encode(roomy);
    EXPECT_LT(bytes.size(), 2000u);
    const GameDataResult r = GameData::FromBytes(bytes);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.record->busStats.Capacity(), 1000000000);
    EXPECT_EQ(r.record->busStats.Count(), 1);
}

// A stream that is well formed but is not our record in places: each is refused.
TEST(SaveReader, RefusesStreamsThatAreNotThisRecord) {
    auto game = [](Stream& s, int coinType, int32_t unlockedRef) {
        s.header(1).library(2);
        s.classRecord(1, "GameData",
                      {{"multiPlier2X", 0, 1},
                       {"removedAds", 0, 1},
                       {"unlocked", 3, 0, kBoolList},
                       {"busStats", 3, 0, kBusList},
                       {"coin", 0, coinType}},
                      2);
        s.u8(0).u8(0).ref(unlockedRef).ref(4);
        if (coinType == 8) s.i32(1);
        else s.i32(1).i32(0);
    };
    struct Case {
        const char* what;
        std::function<void(Stream&)> build;
        const char* message;
    };
    const Case cases[] = {
        {"coin of another type",
         [&](Stream& s) {
             game(s, 9, 3);
             s.end();
         },
         "member 'coin' of GameData is not an Int32"},
        {"list is the root itself",
         [&](Stream& s) {
             game(s, 8, 1);
             s.end();
         },
         "list 'unlocked' is not a list of Boolean"},
        {"items are the list itself",
         [&](Stream& s) {
             game(s, 8, 3);
             s.classRecord(3, kBoolList, BoolListMembers()).ref(3).i32(0).i32(0).end();
         },
         "_items of list 'unlocked' is not an array of Boolean"},
        {"null bus entry inside the list",
         [&](Stream& s) {
             game(s, 8, 3);
             s.classRecord(3, kBoolList, BoolListMembers()).ref(5).i32(0).i32(0);
             s.classRecord(4, kBusList, {{"_items", 5}, {"_size", 0, 8}, {"_version", 0, 8}}).ref(6).i32(1).i32(0);
             s.boolArray(5, {});
             s.u8(16).i32(6).i32(1).u8(10).end();
         },
         "busStats entry 0 is null"},
        {"bus entry of another class",
         [&](Stream& s) {
             game(s, 8, 3);
             s.classRecord(3, kBoolList, BoolListMembers()).ref(5).i32(0).i32(0);
             s.classRecord(4, kBusList, {{"_items", 5}, {"_size", 0, 8}, {"_version", 0, 8}}).ref(6).i32(1).i32(0);
             s.boolArray(5, {});
             s.u8(16).i32(6).i32(1).ref(3).end();
         },
         "busStats entry 0 is not a BusUpgrade"},
        {"a member twice",
         [&](Stream& s) {
             s.header(1).library(2);
             s.classRecord(1, "GameData", {{"coin", 0, 8}, {"coin", 0, 8}}, 2).i32(1).i32(2).end();
         },
         "GameData has member 'coin' twice"},
    };
    for (const Case& c : cases) {
        Stream s;
        c.build(s);
        const GameDataResult r = GameData::FromBytes(s.b);
        EXPECT_FALSE(r) << c.what;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
    }
}

// Records of every shape our writer can produce read back the same both ways.
TEST(SaveReader, TheStraightPathAgreesWithTheGeneralReader) {
    for (int lists = 0; lists < 4; ++lists) {
        for (int32_t buses : {0, 1, 2, 12}) {
            for (int32_t room : {0, 1, 2, 255, 300}) {
                GameData d;
                d.coin = -buses * 1000 + room;
                d.multiPlier2X = (room & 1) != 0;
                if (!(lists & 1)) d.klaksonUnlocked.reset();
                if (!(lists & 2)) d.shdUnlocked.reset();
                std::vector<bool> owned;
                std::vector<BusUpgrade> stats;
                for (int32_t i = 0; i < buses; ++i) {
                    owned.push_back(i % 3 == 0);
                    stats.push_back({i, i + 1, i * 2, 7});
                }
                d.unlocked = GrowableList<bool>::Restore(owned, buses + room, buses + 3);
                if (d.shdUnlocked) *d.shdUnlocked = GrowableList<bool>::Restore(owned, buses + room, 1);
                d.busStats = GrowableList<BusUpgrade>::Restore(stats, buses + room, buses);
                const std::vector<uint8_t> bytes = nrbf::Encode(d);
                const GameDataResult fast = nrbf::Decode(bytes);
                const GameDataResult general = nrbf::DecodeGeneral(bytes);
                ASSERT_TRUE(fast) << fast.error;
                ASSERT_TRUE(general) << general.error;
                EXPECT_EQ(*fast.record, d);
                EXPECT_EQ(*general.record, d);
            }
        }
    }
}
