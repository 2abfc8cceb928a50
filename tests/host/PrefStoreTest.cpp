/*
 * Exercises a preference store that keeps typed values in memory and saves them to prefs.json
 * under a config directory, working on real files rather than a mock. The usual path is to change
 * values through one PrefStore, then build another on the same directory, so that what the second
 * returns can only have come from disk. Other tests plant broken content, or a plain file where a
 * directory is needed, before the store loads or saves, then check the values, the files left
 * behind and the logged warnings together. The log is shared by the whole process, so it has to be
 * cleared before a scenario whose warnings are counted.
 */
#include "common/TextFile.h"
#include "host/PrefStore.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "host/Log.h"

namespace fs = std::filesystem;
using host::Log;
using host::PrefStore;

namespace {

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before a store opens it. An existing file is truncated, but a missing parent
// directory is not created and the failure goes unreported, so callers create the directory first.
void Spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Picks out the files set aside by a load. rfind with position 0 can match only at the start of
// the name, which makes it a prefix test. The directory has to exist, because directory_iterator
// throws otherwise.
std::vector<fs::path> DamagedFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) found.push_back(e.path());
    return found;
}

// Counts log lines, not occurrences: a line holding the fragment twice counts once. Expecting
// exactly 1 therefore checks both that the warning came and that it was not repeated since the
// last Log::Clear.
size_t WarningsContaining(const std::string& fragment) {
    return std::count_if(Log::Lines().begin(), Log::Lines().end(), [&](const host::LogLine& l) {
        return l.kind == host::LogKind::Warning && l.text.find(fragment) != std::string::npos;
    });
}

// Compares bytes because == would accept 0.0f for -0.0f and would reject a NaN compared with
// itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Gives each test its own temporary root, removed with everything in it afterwards, so no test
// sees another's files. Tests put obstacles and extra links in root, beside the store's own
// directory.
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "parapap-prefs-XXXXXX").string();
        // mkdtemp writes the generated name over the X characters in place, so it needs the
        // string's own writable buffer, and root may be taken from pattern only after it succeeds.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Only the path is set here. The directory is left uncreated so that tests can check when
        // the store makes it; those that plant files create it themselves.
        dir = root / "config";
        Log::SetEcho(false);
        Log::Clear();
    }
    void TearDown() override {
        fs::remove_all(root);
        Log::Clear();
        Log::SetEcho(true);
    }
    fs::path root;
    fs::path dir;
};

TEST_F(PrefStoreTest, ValuesPersistAcrossInstances) {
    {
        PrefStore prefs(dir);
        EXPECT_FALSE(fs::exists(dir)) << "nothing is written before the first change";
        prefs.SetInt("Coins", 1500);
        prefs.SetInt("Low", std::numeric_limits<int>::min());
        prefs.SetInt("High", std::numeric_limits<int>::max());
        prefs.SetFloat("Volume", 0.35f);
        prefs.SetString("LastMission", "03/02/2026 09:30:00");
        // Quotes, backslashes and control characters need escaping in JSON, and the rest covers
        // multi-byte UTF-8, so a slip in either writing or parsing changes the text.
        prefs.SetString("Odd", "quote \" backslash \\ newline \n tab \t bahasa Indonésia ✓");
        prefs.SetString("Empty", "");
        prefs.SetInt("Gone", 1);
        prefs.DeleteKey("Gone");
    }
    ASSERT_TRUE(fs::is_regular_file(dir / "prefs.json"));
    PrefStore again(dir);
    EXPECT_EQ(again.GetInt("Coins", 0), 1500);
    EXPECT_EQ(again.GetInt("Low", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(again.GetInt("High", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(again.GetFloat("Volume", 0), 0.35f);
    EXPECT_EQ(again.GetString("LastMission", ""), "03/02/2026 09:30:00");
    EXPECT_EQ(again.GetString("Odd", ""), "quote \" backslash \\ newline \n tab \t bahasa Indonésia ✓");
    EXPECT_TRUE(again.HasKey("Empty"));
    EXPECT_EQ(again.GetString("Empty", "default"), "");
    EXPECT_FALSE(again.HasKey("Gone"));
    EXPECT_EQ(again.GetInt("Gone", 42), 42);
    EXPECT_EQ(again.GetInt("Never", -7), -7);

    again.DeleteAll();
    EXPECT_FALSE(again.HasKey("Coins"));
    // again would report the key gone from its own memory; a fresh store proves that DeleteAll
    // reached the file too.
    EXPECT_FALSE(PrefStore(dir).HasKey("Coins"));
    EXPECT_EQ(Log::Lines().size(), 0u);
}

TEST_F(PrefStoreTest, FloatsRoundTripBitForBit) {
    // Covers values that a short decimal form would lose, the ends of the float range, the sign of
    // zero, and infinities and NaN, for which JSON has no number literal.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            3.0f,
                            -0.0f,
                            100000.0f,
                            123456.789f,
                            1e-30f,
                            FLT_MIN,
                            std::numeric_limits<float>::denorm_min(),
                            FLT_MAX,
                            -FLT_MAX,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    {
        PrefStore prefs(dir);
        for (size_t i = 0; i < std::size(values); ++i) prefs.SetFloat("f" + std::to_string(i), values[i]);
    }
    PrefStore again(dir);
    for (size_t i = 0; i < std::size(values); ++i) {
        // The default, 12345, is not among the stored values, so a key lost on the way cannot pass
        // for a correct read.
        const float got = again.GetFloat("f" + std::to_string(i), 12345.0f);
        EXPECT_TRUE(SameBits(got, values[i])) << "value " << i << ": stored " << values[i] << ", read " << got;
        // A float that happens to be whole must not come back as an int.
        EXPECT_EQ(again.GetInt("f" + std::to_string(i), -1), -1);
    }
    EXPECT_EQ(DamagedFiles(dir).size(), 0u);
}

TEST_F(PrefStoreTest, ReadingWithAnotherTypeGivesTheDefault) {
    PrefStore prefs(dir);
    prefs.SetInt("Key", 5);
    EXPECT_TRUE(prefs.HasKey("Key"));
    EXPECT_EQ(prefs.GetFloat("Key", 1.5f), 1.5f);
    EXPECT_EQ(prefs.GetString("Key", "def"), "def");
    EXPECT_EQ(prefs.GetInt("Key", 0), 5);

    prefs.SetFloat("Key", 2.0f);  // replaces value and type
    EXPECT_EQ(prefs.GetInt("Key", 7), 7);
    EXPECT_EQ(prefs.GetFloat("Key", 0), 2.0f);

    // Text that looks like a number is still a string: neither numeric getter parses "12", so both
    // return their defaults.
    prefs.SetString("Key", "12");
    EXPECT_EQ(prefs.GetInt("Key", 7), 7);
    EXPECT_EQ(prefs.GetFloat("Key", 0.5f), 0.5f);

    // The type has to survive the file as well: after reloading, the integer 3 is not widened to
    // 3.0f, and GetFloat gives its default of -1.
    prefs.SetInt("Whole", 3);
    PrefStore again(dir);
    EXPECT_EQ(again.GetString("Key", ""), "12");
    EXPECT_EQ(again.GetInt("Whole", 0), 3);
    EXPECT_EQ(again.GetFloat("Whole", -1.0f), -1.0f);
}

TEST_F(PrefStoreTest, EveryChangeReplacesTheFileWhole) {
    PrefStore prefs(dir);
    prefs.SetInt("A", 1);
    const fs::path file = dir / "prefs.json";
    // The hard link is a second name for the same file object. Writing in place would change what
    // both names show, while a rename only points prefs.json at a new object and leaves "before"
    // with the old content.
    fs::create_hard_link(file, root / "before");
    prefs.SetInt("B", 2);
    // The old file object is untouched (the new content arrived by rename) ...
    EXPECT_EQ(nlohmann::json::parse(testcommon::ReadText(root / "before")), nlohmann::json::parse(R"({"A":1})"));
    // ... and the file on disk already holds the change, with no temporary file left.
    EXPECT_EQ(nlohmann::json::parse(testcommon::ReadText(file)), nlohmann::json::parse(R"({"A":1,"B":2})"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefStoreTest, TemporaryFileLeftByACrashIsIgnored) {
    // The unnamed store is gone by the end of this statement, leaving a good prefs.json with 10.
    // The planted temporary file says 99, so reading it by mistake would show.
    PrefStore(dir).SetInt("Coins", 10);
    // A write interrupted before its rename leaves a half-written temporary file.
    Spit(dir / ".prefs.json.tmp-4242-0", "{\"Coins\": 99, \"Hal");
    PrefStore again(dir);
    EXPECT_EQ(again.GetInt("Coins", 0), 10);
    EXPECT_EQ(DamagedFiles(dir).size(), 0u);
    EXPECT_EQ(Log::Lines().size(), 0u);
    again.SetInt("Coins", 11);
    EXPECT_EQ(PrefStore(dir).GetInt("Coins", 0), 11);
}

TEST_F(PrefStoreTest, DamagedFileIsMovedAsideAndDefaultsUsed) {
    // The cases include cut-off text, valid JSON whose top level is not an object, and two objects
    // in a row. The explicit length of 4 is needed because the string begins with a zero byte,
    // where a plain C string would end.
    const std::string damaged[] = {"", "{\"Coins\": 5", "[1, 2, 3]", "\"text\"", "null", std::string("\x00\xff\xfe{", 4),
                                   "{\"a\":1}{\"b\":2}"};
    for (const std::string& content : damaged) {
        SCOPED_TRACE("content '" + content + "'");
        // Starts each round from an empty directory; a file set aside in an earlier round would
        // otherwise break the count of one below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Spit(dir / "prefs.json", content);
        Log::Clear();

        PrefStore prefs(dir);
        EXPECT_FALSE(prefs.HasKey("Coins"));
        EXPECT_EQ(prefs.GetInt("Coins", 3), 3);
        EXPECT_EQ(WarningsContaining("damaged"), 1u);
        const std::vector<fs::path> aside = DamagedFiles(dir);
        // Has to be an ASSERT, since aside[0] is read next and would be out of range on an empty
        // list.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(testcommon::ReadText(aside[0]), content) << "the damaged file is kept as it was";
        EXPECT_TRUE(Log::Contains(aside[0].string()));
        EXPECT_FALSE(fs::exists(dir / "prefs.json"));

        prefs.SetInt("Coins", 8);
        EXPECT_EQ(PrefStore(dir).GetInt("Coins", 0), 8);
        // Saving over the gap and loading again sets nothing further aside, so the replacement
        // file was accepted as valid.
        EXPECT_EQ(DamagedFiles(dir).size(), 1u);
    }
}

TEST_F(PrefStoreTest, AFifoOrDirectoryInPlaceOfTheFileIsMovedAside) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "directory");
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (fifo) ASSERT_EQ(::mkfifo((dir / "prefs.json").c_str(), 0644), 0);
        else fs::create_directories(dir / "prefs.json" / "inner");
        Log::Clear();
        // a FIFO that blocked the open would hang here; the read refuses it at once
        auto load = std::async(std::launch::async, [&] { return PrefStore(dir).HasKey("Coins"); });
        // On a timeout, opening the write end releases a reader stuck in open. Without that, FAIL
        // would return from the test and the destructor of the std::async future would wait for
        // the stuck task forever.
        if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ::close(::open((dir / "prefs.json").c_str(), O_WRONLY | O_NONBLOCK));
            FAIL() << "loading blocked";
        }
        // get() also waits for the task to finish, so its log lines and moved files are in place
        // before they are checked.
        EXPECT_FALSE(load.get());
        EXPECT_EQ(WarningsContaining("not a regular file"), 1u);
        EXPECT_EQ(DamagedFiles(dir).size(), 1u);
        PrefStore prefs(dir);
        prefs.SetInt("Coins", 4);
        EXPECT_EQ(PrefStore(dir).GetInt("Coins", 0), 4);
    }
}

TEST_F(PrefStoreTest, UnusableEntriesAreDroppedAndTheRestKept) {
    fs::create_directories(dir);
    // Eleven entries, of which four are usable: Coins, Vol, Name and Inf. Huge and Neg lie outside
    // the int range (9999999999 against a maximum of 2147483647), and Big at 1e300 is far above
    // FLT_MAX, about 3.4e38.
    const std::string content =
        R"({"Coins": 12, "Vol": 0.5, "Name": "bus", "List": [1], "Huge": 9999999999, "Neg": -9999999999,
            "Flag": true, "Nothing": null, "Odd": {"float": "many"}, "Inf": {"float": "inf"}, "Big": 1e300})";
    Spit(dir / "prefs.json", content);

    PrefStore prefs(dir);
    EXPECT_EQ(prefs.GetInt("Coins", 0), 12);
    EXPECT_EQ(prefs.GetFloat("Vol", 0), 0.5f);
    EXPECT_EQ(prefs.GetString("Name", ""), "bus");
    EXPECT_EQ(prefs.GetFloat("Inf", 0), std::numeric_limits<float>::infinity());
    for (const char* key : {"List", "Huge", "Neg", "Flag", "Nothing", "Odd", "Big"}) EXPECT_FALSE(prefs.HasKey(key)) << key;
    // The seven dropped entries share one warning that carries their number, rather than getting
    // one each.
    EXPECT_EQ(WarningsContaining("7 unusable values"), 1u);

    const std::vector<fs::path> aside = DamagedFiles(dir);
    ASSERT_EQ(aside.size(), 1u);
    // The file set aside holds the full original text, dropped entries included, so nothing the
    // user had is lost.
    EXPECT_EQ(testcommon::ReadText(aside[0]), content);
    // The good values are already back in a clean file.
    PrefStore again(dir);
    EXPECT_EQ(again.GetInt("Coins", 0), 12);
    EXPECT_FALSE(again.HasKey("List"));
    EXPECT_EQ(DamagedFiles(dir).size(), 1u);
}

TEST_F(PrefStoreTest, WriteFailureKeepsValuesInMemoryAndLogsOnce) {
    // The config directory cannot be created while a plain file stands in its way.
    Spit(root / "blocker", "not a directory");
    // The path runs through a plain file, so creating the directory fails whatever the user's
    // permissions, even for root.
    const fs::path blockedDir = root / "blocker" / "parapap";
    PrefStore prefs(blockedDir);
    prefs.SetInt("Coins", 1);
    prefs.SetFloat("Vol", 0.25f);
    prefs.DeleteKey("Coins");
    prefs.SetString("Name", "x");
    EXPECT_TRUE(prefs.WriteFailing());
    // Four changes in a row could not be saved, yet only the first failure is logged.
    EXPECT_EQ(WarningsContaining("cannot save preferences"), 1u);
    EXPECT_EQ(prefs.GetFloat("Vol", 0), 0.25f);
    EXPECT_EQ(prefs.GetString("Name", ""), "x");
    EXPECT_FALSE(prefs.HasKey("Coins"));

    // Once the way is clear, the next change writes everything kept in memory.
    fs::remove(root / "blocker");
    prefs.SetInt("Stage", 2);
    EXPECT_FALSE(prefs.WriteFailing());
    PrefStore again(blockedDir);
    EXPECT_EQ(again.GetFloat("Vol", 0), 0.25f);
    EXPECT_EQ(again.GetString("Name", ""), "x");
    EXPECT_EQ(again.GetInt("Stage", 0), 2);
    EXPECT_FALSE(again.HasKey("Coins"));

    // An unchanged value is written again while the last write failed.
    Spit(root / "other", "file");
    PrefStore blocked(root / "other" / "parapap");
    blocked.SetInt("A", 1);
    fs::remove(root / "other");
    blocked.SetInt("A", 1);
    EXPECT_EQ(PrefStore(root / "other" / "parapap").GetInt("A", 0), 1);
}

// A transaction's changes reach the file in one write, or (when it fails) are undone in
// memory too, so a later write cannot carry half of them.
// Reads are remembered for a moment (a few keys are read every frame): every kind of
// change must show in the very next read of a key read just before, present or absent,
// including more keys read in between than are remembered.
TEST_F(PrefStoreTest, AReadRightAfterAnyChangeSeesIt) {
    PrefStore prefs(dir);
    // Reads K first and then five keys that are never set, so that K is followed by enough other
    // reads to push it out of what is remembered.
    auto readAll = [&] {
        for (const char* k : {"K", "a", "b", "c", "d", "e"}) (void)prefs.GetInt(k, -1);
    };
    // An expect of -1 means that GetInt fell back to its default, either because the key is absent
    // or because it holds another type.
    struct Step {
        const char* what;
        std::function<void()> change;
        int expect;
    };
    // The order matters, as the steps share one store and each starts from what the last one left:
    // K goes 1, 2, 2.5f, 3, deleted, deleted again, and finally 5.
    const Step steps[] = {
        {"an absent key set", [&] { prefs.SetInt("K", 1); }, 1},
        {"a present key set again", [&] { prefs.SetInt("K", 2); }, 2},
        {"set with another type", [&] { prefs.SetFloat("K", 2.5f); }, -1},
        {"set back", [&] { prefs.SetInt("K", 3); }, 3},
        {"deleted", [&] { prefs.DeleteKey("K"); }, -1},
        {"set, then all deleted", [&] { prefs.SetInt("K", 4), prefs.DeleteAll(); }, -1},
        {"set in a transaction that fails, undone",
         [&] {
             // This 5 is saved while the directory is still usable, so it is the state that the
             // failed transaction has to return to.
             prefs.SetInt("K", 5);
             (void)prefs.GetInt("K", -1);
             fs::remove_all(dir);
             Spit(dir, "not a directory");
             {
                 // Commit is not called, so the transaction ends with this scope. The plain file
                 // must still stand in place of the directory at that point, and is removed only
                 // afterwards.
                 PrefStore::Transaction t(prefs);
                 prefs.SetInt("K", 6);
                 (void)prefs.GetInt("K", -1);
             }
             fs::remove(dir);
         },
         5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        readAll();
        (void)prefs.GetInt("K", -1);
        step.change();
        EXPECT_EQ(prefs.GetInt("K", -1), step.expect);
        // HasKey ignores the type. In the step that stores 2.5f the key is present although GetInt
        // gives -1, so that step is the one exception.
        EXPECT_EQ(prefs.HasKey("K"), step.expect != -1 || std::string(step.what) == "set with another type");
    }
}

TEST_F(PrefStoreTest, ATransactionIsWrittenWholeOrNotAtAll) {
    // Hides the fixture's dir on purpose of this test: every store and file below uses root/tx.
    const fs::path dir = root / "tx";
    PrefStore prefs(dir);
    prefs.SetInt("Kept", 1);
    {
        PrefStore::Transaction t(prefs);
        prefs.SetInt("A", 1);
        prefs.SetString("B", "b");
        // The second store reads the file while the transaction is still open, so it shows what is
        // on disk and not what prefs holds in memory.
        EXPECT_FALSE(PrefStore(dir).HasKey("A")) << "held back until the end";
        EXPECT_TRUE(t.Commit());
    }
    EXPECT_EQ(PrefStore(dir).GetString("B", ""), "b");

    // This deletes the saved file too, so from here Kept, A and B exist only in memory. Finding
    // them again at the end shows that a save writes the whole store, not just the changed key.
    fs::remove_all(dir);
    Spit(dir, "not a directory");  // the next write fails
    {
        PrefStore::Transaction t(prefs);
        prefs.SetInt("A", 2);
        prefs.DeleteKey("B");
        EXPECT_FALSE(t.Commit());
    }
    EXPECT_EQ(prefs.GetInt("A", 0), 1) << "undone in memory";
    EXPECT_EQ(prefs.GetString("B", ""), "b");
    fs::remove(dir);
    prefs.SetInt("Other", 1);  // the store writes again: without the failed transaction
    const PrefStore again(dir);
    EXPECT_EQ(again.GetInt("A", 0), 1);
    EXPECT_EQ(again.GetString("B", ""), "b");
    EXPECT_EQ(again.GetInt("Kept", 0), 1);
}

// Uses no fixture because no file is touched, but it changes the environment of the whole process,
// so both variables are put back at the end.
TEST(PrefStoreDefaults, ConfigDirFollowsXdgConfigHome) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv and unsetenv may invalidate the pointer from getenv.
    // Afterwards the pointer serves only to tell whether the variable was set at all.
    const std::string xdgCopy = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string homeCopy = savedHome ? savedHome : "";

    setenv("HOME", "/home/tester", 1);
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(PrefStore::DefaultConfigDir(), fs::path("/xdg/config/parapap"));
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(PrefStore::DefaultConfigDir(), fs::path("/home/tester/.config/parapap"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PrefStore::DefaultConfigDir(), fs::path("/home/tester/.config/parapap"));

    // Needs no else branch, because the variable is already unset at this point; HOME was
    // overwritten, so it has to be removed if it was not set before.
    if (savedXdg) setenv("XDG_CONFIG_HOME", xdgCopy.c_str(), 1);
    if (savedHome) setenv("HOME", homeCopy.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
