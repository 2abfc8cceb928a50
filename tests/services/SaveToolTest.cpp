// `parapap save decode|encode|check|show`.
#include "SaveTestUtil.h"

#include "app/SaveTool.h"
#include "services/MemoryManager.h"
#include "services/save/SaveLoad.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace savetest;
namespace fs = std::filesystem;

namespace {

// Exit codes in these tests: 0 for success, 1 when a file or its content fails, 2 when the
// arguments are wrong.
struct ToolRun {
    int code;
    std::string out, err;
};

// Runs the command in this process and keeps what it prints. dataDir is where show looks for the
// live save; commands given full file paths can leave it empty.
ToolRun Tool(const std::vector<std::string>& args, const fs::path& dataDir = {}) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = RunSaveTool(args, dataDir);
    // Reading the captured text also ends the capture, which must happen before the next call
    // starts a new one.
    ToolRun r{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
    return r;
}

// Counts line ends, so a message without a final newline counts as 0 lines, not 1.
int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

TEST(SaveTool, DecodePrintsEachFixturesDescription) {
    for (const std::string& name : FixtureNames()) {
        const ToolRun r = Tool({"decode", (FixtureDir() / (name + ".wk")).string()});
        EXPECT_EQ(r.code, 0) << name << r.err;
        // The printed text must match the fixture as a whole, so a change of layout fails just
        // like a wrong value.
        EXPECT_EQ(r.out, ReadText(FixtureDir() / (name + ".json"))) << name;
    }
}

TEST(SaveTool, EncodeWritesTheFileADescriptionStandsFor) {
    ScratchDir dir;
    for (const std::string& name : FixtureNames()) {
        const fs::path out = dir.path() / (name + ".wk");
        const ToolRun r = Tool({"encode", (FixtureDir() / (name + ".json")).string(), out.string()});
        EXPECT_EQ(r.code, 0) << name << r.err;
        // Comparing bytes, not decoded records, also covers what the values do not show, such as
        // the unused slots of a list.
        EXPECT_EQ(ReadBytes(out), ReadBytes(FixtureDir() / (name + ".wk"))) << name;
    }
}

TEST(SaveTool, CheckSaysWhetherAFileDecodes) {
    // A good file is reported on standard output and a bad one on standard error, each in a single
    // line.
    const ToolRun good = Tool({"check", (FixtureDir() / "typical.wk").string()});
    EXPECT_EQ(good.code, 0);
    EXPECT_EQ(Lines(good.out), 1);
    EXPECT_NE(good.out.find(": ok, 12 buses (9 owned), 4 bodies owned, 10 horn tunes (4 owned)"), std::string::npos)
        << good.out;

    const ToolRun one = Tool({"check", (FixtureDir() / "single_bus.wk").string()});
    // A count of one takes the singular, "1 bus" and "1 horn tune", while zero takes the plural.
    EXPECT_NE(one.out.find(": ok, 1 bus (1 owned), 0 bodies owned, 1 horn tune (1 owned), balance "), std::string::npos)
        << one.out;

    ScratchDir dir;
    auto bytes = ReadBytes(FixtureDir() / "typical.wk");
    // The cut falls inside a class name. Its length, 8, stands at offset 98, so of the 100 bytes
    // only the one at offset 99 is left for the name, and the reader must notice this before it
    // reads on.
    bytes.resize(100);
    WriteBytes(dir.path() / "cut.wk", bytes);
    const ToolRun bad = Tool({"check", (dir.path() / "cut.wk").string()});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(Lines(bad.err), 1);
    EXPECT_NE(bad.err.find("cut.wk: length 8 of a class name exceeds the 1 bytes left at offset 98"), std::string::npos) << bad.err;
}

TEST(SaveTool, ShowDescribesTheLiveSave) {
    ScratchDir dir;
    // show takes no file name; it looks for parapap.wk in the data directory.
    fs::copy_file(FixtureDir() / "typical.wk", dir.path() / "parapap.wk");
    const ToolRun text = Tool({"show"}, dir.path());
    EXPECT_EQ(text.code, 0) << text.err;
    // The stored coin number includes a fixed bias, so the balance shown to the user is the stored
    // 1500 minus kCoinBias.
    const std::string balance = std::to_string(1500 - MemoryManager::kCoinBias);
    EXPECT_NE(text.out.find("balance:     " + balance + " coins"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("buses:       9 of 12 owned: 0, 1, 2, 4, 5, 6, 8, 9, 10"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("horn tunes:  4 of 10 owned: 0, 3, 6, 9"), std::string::npos) << text.out;
    // Bus numbers start at 0 and are padded to two places, so that 10 and 11 line up with the
    // rest.
    EXPECT_NE(text.out.find("  bus  1: 1 2 1 3"), std::string::npos) << text.out;

    const ToolRun json = Tool({"show", "--json"}, dir.path());
    EXPECT_EQ(json.code, 0) << json.err;
    // The output is parsed before comparing, so spacing and key order do not matter here, unlike
    // in the decode test.
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["balance"], 1500 - MemoryManager::kCoinBias);
    // The JSON form gives both numbers: the balance without the bias and the coin value as it
    // stands in the file.
    EXPECT_EQ(j["storedCoin"], 1500);
    EXPECT_EQ(j["buses"], 12);
    EXPECT_EQ(j["bodiesOwned"], nlohmann::json::parse("[1,4,7,10]"));
    EXPECT_EQ(j["hornTunesOwned"], nlohmann::json::parse("[0,3,6,9]"));
    // Index 11 is the last of the twelve buses, so this also shows that the list of levels is
    // complete.
    EXPECT_EQ(j["levels"][11], nlohmann::json::parse(R"({"bus":11,"str":1,"spd":4,"hnd":1,"brk":1})"));

    // an older file without the body list
    fs::copy_file(FixtureDir() / "old_no_bodies.wk", dir.path() / "parapap.wk", fs::copy_options::overwrite_existing);
    // The same directory now holds the older file, since copy_file replaces an existing target
    // only with overwrite_existing.
    const ToolRun old = Tool({"show"}, dir.path());
    EXPECT_EQ(old.code, 0);
    // A missing list is reported as missing, not as "0 owned", which would read as if the player
    // had no bodies.
    EXPECT_NE(old.out.find("bodies:      not in this file (an older save)"), std::string::npos) << old.out;
}

TEST(SaveTool, HelpListsTheCommands) {
    for (const char* word : {"help", "--help", "-h"}) {
        const ToolRun r = Tool({word});
        EXPECT_EQ(r.code, 0) << word;
        for (const char* command : {"decode FILE", "encode DESCRIPTION.json OUT", "check FILE", "show [--json]"})
            EXPECT_NE(r.out.find(command), std::string::npos) << word << ": " << r.out;
    }
}

TEST(SaveTool, BadArgumentsAndUnreadableInputGiveOneLineAndAnError) {
    ScratchDir dir;
    // An object whose first key never ends: the file can be read, but it is not valid JSON.
    WriteBytes(dir.path() / "broken.json", {'{', '"'});
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Code 2 marks arguments the tool cannot use, and code 1 a well-formed command whose input or
    // output fails. The scratch directory holds no parapap.wk, so a plain show has nothing to
    // read.
    const Case cases[] = {
        {{}, 2, "which command?"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"decode"}, 2, "decode takes one FILE"},
        {{"encode", "a.json"}, 2, "encode takes DESCRIPTION.json and OUT"},
        {{"show", "--yaml"}, 2, "show takes only --json"},
        {{"decode", (dir.path() / "missing.wk").string()}, 1, "missing.wk': No such file or directory"},
        {{"check", dir.path().string()}, 1, "not a regular file"},
        {{"encode", (dir.path() / "broken.json").string(), (dir.path() / "x.wk").string()}, 1, "not valid JSON"},
        {{"encode", (FixtureDir() / "typical.json").string(), (dir.path() / "no" / "dir" / "x.wk").string()}, 1,
         "cannot write"},
        {{"show"}, 1, "no save file in"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool(c.args, dir.path());
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(r.code, c.code) << joined;
        // Each failure prints exactly one line, with no usage text after it.
        EXPECT_EQ(Lines(r.err), 1) << joined << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << joined << ": " << r.err;
    }
    // The failed encode of broken.json named this file as its output; a refused description must
    // not leave a file behind.
    EXPECT_FALSE(fs::exists(dir.path() / "x.wk"));
}

// The tool writes, the checker accepts and the game reads save files up to one limit.
TEST(SaveTool, OneSizeLimitForTheToolTheCheckerAndTheGame) {
    ScratchDir dir;
    // The ordered form keeps the keys in the order of the fixture, so only the two capacities set
    // below differ from it.
    nlohmann::ordered_json description = nlohmann::ordered_json::parse(ReadText(FixtureDir() / "typical.json"));
    const int32_t limit = GameData::kMaxFileBytes;
    struct Case {
        const char* what;
        int32_t unlocked, bodies;  // capacities: a byte of the file per slot
        bool fits;
    };
    // In the first case the spare 4096 bytes leave room for the 20 body slots and the rest of the
    // record. In the second, each list takes only about half the limit, but both together need at
    // least limit + 8191 bytes, so a check of each list alone would let them through.
    const Case cases[] = {
        {"just under the limit", limit - 4096, 20, true},
        {"two lists that together pass it", limit / 2 + 4096, limit / 2 + 4096, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        description["lists"]["unlocked"]["capacity"] = c.unlocked;
        description["lists"]["shdUnlocked"]["capacity"] = c.bodies;
        const fs::path json = dir.path() / "big.json", out = dir.path() / "big.wk";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // encode reads it.
        std::ofstream(json) << description.dump();
        // Removes what the case before wrote; otherwise the check that a refused encode leaves no
        // file would find the old one.
        fs::remove(out);
        const ToolRun encode = Tool({"encode", json.string(), out.string()});
        EXPECT_EQ(encode.code, c.fits ? 0 : 1) << encode.err;
        if (!c.fits) {
            EXPECT_NE(encode.err.find("more than the " + std::to_string(limit) + " the game reads"), std::string::npos)
                << encode.err;
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        EXPECT_EQ(Tool({"check", out.string()}).code, 0);
        EXPECT_TRUE(SaveLoad::ReadFile(out).has_value()) << "the game reads what the tool wrote";
    }

    // a file past the limit: the checker and the game refuse it alike
    std::vector<uint8_t> big = ReadBytes(FixtureDir() / "typical.wk");
    // One byte more than the limit is the smallest size to refuse. The added bytes are zeros after
    // a valid save, so it is the size that must be named as the reason.
    big.resize(static_cast<size_t>(limit) + 1);
    WriteBytes(dir.path() / "huge.wk", big);
    const ToolRun check = Tool({"check", (dir.path() / "huge.wk").string()});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.err.find("file too large"), std::string::npos) << check.err;
    std::string why;
    // The optional second argument receives the reason, which has to match the one the checker
    // prints.
    EXPECT_FALSE(SaveLoad::ReadFile(dir.path() / "huge.wk", &why));
    EXPECT_NE(why.find("file too large"), std::string::npos) << why;
}
