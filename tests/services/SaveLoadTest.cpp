// Loading, repairing and saving the player record, and keeping it safe on disk.
#include "SaveTestUtil.h"

#include "host/Log.h"
#include "host/Runtime.h"
#include "services/save/GameDataText.h"
#include "services/save/Nrbf.h"
#include "host/Files.h"
#include "services/save/SaveLoad.h"

#include <gtest/gtest.h>

#include <regex>

#include <sys/stat.h>
#include <unistd.h>

using namespace savetest;
using host::Log;
namespace fs = std::filesystem;

namespace {

constexpr int kBuses = 12;
constexpr int kTunes = 10;

GameData FixtureRecord(const std::string& name) {
    GameDataResult r = GameDataText::FromDescriptionText(ReadText(FixtureDir() / (name + ".json")));
    EXPECT_TRUE(r) << r.error;
    return r ? *r.record : GameData{};
}

std::vector<std::string> LogTexts() {
    std::vector<std::string> texts;
    for (const auto& l : Log::Lines()) texts.push_back(l.text);
    return texts;
}

class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        SaveLoad::Reset();
    }
    void TearDown() override {
        host::SetWriteFaultHook({});
        SaveLoad::Reset();
    }
    fs::path File() const { return dir.path() / "parapap.wk"; }
    fs::path Backup() const { return dir.path() / "parapap.wk.bak"; }
    void Put(const std::string& fixture, const fs::path& where) {
        fs::copy_file(FixtureDir() / (fixture + ".wk"), where, fs::copy_options::overwrite_existing);
        fs::permissions(where, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    void Load(int buses = kBuses, int tunes = kTunes) { SaveLoad::LoadFrom(dir.path(), buses, tunes); }
    std::vector<std::string> DamagedFiles() const {
        std::vector<std::string> out;
        for (const std::string& f : dir.Files())
            if (f.rfind("parapap.wk.damaged-", 0) == 0) out.push_back(f);
        return out;
    }
    ScratchDir dir;
};

}  // namespace

TEST_F(SaveLoadTest, FirstStartMakesTheNewRecordAndWritesNothing) {
    Load();
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"new"});
    ASSERT_TRUE(SaveLoad::data);
    // the same record, down to list capacities and counters, as the reference's first start
    EXPECT_EQ(*SaveLoad::data, FixtureRecord("fresh"));
    EXPECT_EQ(SaveLoad::data->coin, 0);
    EXPECT_TRUE(dir.Files().empty());

    ASSERT_TRUE(SaveLoad::SaveTo(dir.path()));
    EXPECT_EQ(ReadBytes(File()), ReadBytes(FixtureDir() / "fresh.wk"));
}

TEST_F(SaveLoadTest, LoadsAFileAsItIsWhenItFitsTheGarage) {
    Put("typical", File());
    Load();
    EXPECT_EQ(LogTexts(), std::vector<std::string>{File().string()});
    ASSERT_TRUE(SaveLoad::data);
    EXPECT_EQ(*SaveLoad::data, FixtureRecord("typical"));
    // a garage with fewer buses or tunes removes nothing
    SaveLoad::Reset();
    Load(3, 2);
    EXPECT_EQ(*SaveLoad::data, FixtureRecord("typical"));
}

TEST_F(SaveLoadTest, RepairsOlderAndShorterFiles) {
    struct Case {
        const char* fixture;
        int buses, tunes;
        std::vector<std::string> lines;  // after the path line
        size_t unlocked, tunesAfter, bodies, stats;
    };
    const Case cases[] = {
        // no horn-tune list: the first of 10 tunes owned, then padded to the garage's count
        {"old_no_tunes", 12, 10, {"kurang bus 4", "kurang stats 4"}, 12, 10, 12, 12},
        {"old_no_tunes", 8, 12, {}, 8, 12, 8, 8},
        {"old_no_tunes", 8, 6, {}, 8, 10, 8, 8},
        // no body list and fewer buses: the body list follows the padded bus list
        {"old_no_bodies", 8, 10, {"kurang bus 3", "kurang stats 3", "No SHD"}, 8, 10, 8, 8},
        {"old_no_bodies", 4, 10, {"No SHD"}, 5, 10, 5, 5},
        // a garage with 3 more buses
        {"flags", 9, 4, {"kurang bus 3", "kurang stats 3"}, 9, 4, 9, 9},
        {"single_bus", 1, 3, {}, 1, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " B=" + std::to_string(c.buses) + " T=" + std::to_string(c.tunes));
        SaveLoad::Reset();
        Log::Clear();
        Put(c.fixture, File());
        const GameData before = FixtureRecord(c.fixture);
        Load(c.buses, c.tunes);
        std::vector<std::string> expected = {File().string()};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(LogTexts(), expected);
        ASSERT_TRUE(SaveLoad::data);
        const GameData& d = *SaveLoad::data;
        EXPECT_EQ(static_cast<size_t>(d.unlocked.Count()), c.unlocked);
        ASSERT_TRUE(d.klaksonUnlocked);
        EXPECT_EQ(static_cast<size_t>(d.klaksonUnlocked->Count()), c.tunesAfter);
        ASSERT_TRUE(d.shdUnlocked);
        EXPECT_EQ(static_cast<size_t>(d.shdUnlocked->Count()), c.bodies);
        EXPECT_EQ(static_cast<size_t>(d.busStats.Count()), c.stats);
        // what was there stays; what is new is unowned with all levels 0
        for (int i = 0; i < d.unlocked.Count(); ++i) {
            const bool old = i < before.unlocked.Count();
            EXPECT_EQ(d.unlocked[i], old ? before.unlocked[i] : false) << "bus " << i;
            EXPECT_EQ(d.busStats[i], old ? before.busStats[i] : BusUpgrade{}) << "bus " << i;
        }
        if (before.klaksonUnlocked) {
            for (int i = 0; i < before.klaksonUnlocked->Count(); ++i)
                EXPECT_EQ((*d.klaksonUnlocked)[i], (*before.klaksonUnlocked)[i]);
        } else {
            EXPECT_TRUE((*d.klaksonUnlocked)[0]);
            for (int i = 1; i < d.klaksonUnlocked->Count(); ++i) EXPECT_FALSE((*d.klaksonUnlocked)[i]);
        }
        EXPECT_EQ(d.coin, before.coin);
        // the repaired record reaches the disk only with the next save
        EXPECT_EQ(ReadBytes(File()), ReadBytes(FixtureDir() / (std::string(c.fixture) + ".wk")));
    }
}

TEST_F(SaveLoadTest, SaveBeforeAnyRecordWritesNothing) {
    EXPECT_FALSE(SaveLoad::SaveTo(dir.path()));
    EXPECT_TRUE(Log::Contains("Save"));
    EXPECT_TRUE(Log::Contains("no player record is loaded yet; nothing written"));
    EXPECT_TRUE(dir.Files().empty());
}

TEST_F(SaveLoadTest, EachSaveKeepsThePreviousGoodFileAsBackup) {
    Load();
    SaveLoad::data->coin = 111;
    ASSERT_TRUE(SaveLoad::SaveTo(dir.path()));
    EXPECT_FALSE(fs::exists(Backup()));  // nothing to keep yet
    const auto first = ReadBytes(File());
    SaveLoad::data->coin = 222;
    ASSERT_TRUE(SaveLoad::SaveTo(dir.path()));
    EXPECT_EQ(ReadBytes(Backup()), first);
    EXPECT_EQ(SaveLoad::ReadFile(File())->coin, 222);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"parapap.wk", "parapap.wk.bak"}));
}

// A failure at any step before the rename (a full disk, a broken device, the process
// killed) leaves the old file whole and loadable.
TEST_F(SaveLoadTest, AnInterruptedSaveLeavesTheOldFileLoadable) {
    Put("typical", File());
    Load();
    const auto old = ReadBytes(File());
    for (host::WriteStep failing : {host::WriteStep::OpenTemp, host::WriteStep::WriteTemp, host::WriteStep::SyncTemp,
                                    host::WriteStep::Rename}) {
        Log::Clear();
        host::SetWriteFaultHook(
            [failing](host::WriteStep s, const fs::path& f) { return s == failing && f.filename() == "parapap.wk"; });
        SaveLoad::data->coin = 999;
        EXPECT_FALSE(SaveLoad::SaveTo(dir.path()));
        EXPECT_TRUE(Log::Contains("the previous save is kept")) << static_cast<int>(failing);
        EXPECT_EQ(ReadBytes(File()), old);
        EXPECT_EQ(dir.Files(), (std::vector<std::string>{"parapap.wk", "parapap.wk.bak"}));
    }
    host::SetWriteFaultHook({});

    // a process killed between writing and renaming leaves a half-written temporary file
    // behind (under the fixed name of older versions, or its own); the save file is the old
    // one, the next start removes the leftovers and the next save goes through
    WriteBytes(dir.path() / "parapap.wk.tmp", {0x00, 0x01, 0x00});
    WriteBytes(dir.path() / (".parapap.wk.tmp-" + std::to_string(::getpid()) + "-9"), {0x00});
    SaveLoad::Reset();
    Load();
    EXPECT_EQ(SaveLoad::data->coin, 1500);
    SaveLoad::data->coin = 1600;
    ASSERT_TRUE(SaveLoad::SaveTo(dir.path()));
    EXPECT_EQ(SaveLoad::ReadFile(File())->coin, 1600);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"parapap.wk", "parapap.wk.bak"}));
}

TEST_F(SaveLoadTest, ADamagedFileIsMovedAsideAndTheBackupLoaded) {
    auto damaged = ReadBytes(FixtureDir() / "typical.wk");
    damaged.resize(700);  // cut off, as by a write that never finished
    WriteBytes(File(), damaged);
    Put("flags", Backup());
    Load(6, 4);

    // one clear line, after the path line
    ASSERT_EQ(Log::Lines().size(), 2u);
    const std::string& line = Log::Lines()[1].text;
    EXPECT_EQ(Log::Lines()[1].kind, host::LogKind::Warning);
    EXPECT_NE(line.find("' is damaged ("), std::string::npos) << line;
    EXPECT_NE(line.find(" at offset "), std::string::npos) << line;

    ASSERT_TRUE(SaveLoad::data);
    EXPECT_EQ(*SaveLoad::data, FixtureRecord("flags"));
    EXPECT_NE(line.find("restored the backup"), std::string::npos) << line;
    // the backup is the live save on disk again, and stays a good copy
    EXPECT_EQ(ReadBytes(File()), ReadBytes(FixtureDir() / "flags.wk"));
    EXPECT_EQ(ReadBytes(Backup()), ReadBytes(FixtureDir() / "flags.wk"));
    const std::vector<std::string> aside = DamagedFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0], std::regex(R"(parapap\.wk\.damaged-\d{8}-\d{6})"))) << aside[0];
    EXPECT_EQ(ReadBytes(dir.path() / aside[0]), damaged);

    // starts without any coin change keep the recovered record
    for (int restart = 0; restart < 2; ++restart) {
        SaveLoad::Reset();
        Log::Clear();
        Load(6, 4);
        EXPECT_EQ(*SaveLoad::data, FixtureRecord("flags"));
        EXPECT_FALSE(SaveLoad::startedNew);
        EXPECT_FALSE(Log::Contains("new"));
    }

    // the next save replaces the live file and keeps the damaged one and a good backup
    SaveLoad::data->coin = 5;
    ASSERT_TRUE(SaveLoad::SaveTo(dir.path()));
    EXPECT_EQ(SaveLoad::ReadFile(File())->coin, 5);
    EXPECT_EQ(ReadBytes(dir.path() / aside[0]), damaged);
    EXPECT_EQ(SaveLoad::ReadFile(Backup()), FixtureRecord("flags"));
}

// A start killed after moving the damaged file aside (or an older version that never put
// the backup back) leaves only the backup: it is the player's record, not a first start.
TEST_F(SaveLoadTest, ABackupWithoutASaveFileIsRestored) {
    Put("typical", Backup());
    Load();
    EXPECT_FALSE(SaveLoad::startedNew);
    EXPECT_FALSE(Log::Contains("new"));
    EXPECT_TRUE(Log::Contains("is missing")) << Log::Lines()[0].text;
    EXPECT_EQ(*SaveLoad::data, FixtureRecord("typical"));
    EXPECT_EQ(ReadBytes(File()), ReadBytes(FixtureDir() / "typical.wk"));
}

// Something that is not a regular file where a save or its backup belongs is refused at
// once (a FIFO would block a plain open for ever) and handled as a damaged file.
TEST_F(SaveLoadTest, AFifoOrDirectoryInPlaceOfTheFilesIsHandledAsDamage) {
    struct Case {
        const char* what;
        bool liveFifo, liveDir, backupFifo;
        bool recovered;  // the good backup becomes the record
    };
    const Case cases[] = {
        {"FIFO as the save, good backup", true, false, false, true},
        {"directory as the save, good backup", false, true, false, true},
        {"good save, FIFO as the backup", false, false, true, false},
        {"FIFO as the save and as the backup", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveLoad::Reset();
        Log::Clear();
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        if (c.liveFifo) ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
        else if (c.liveDir) fs::create_directory(File());
        else Put("typical", File());
        if (c.backupFifo) ASSERT_EQ(::mkfifo(Backup().c_str(), 0644), 0);
        else Put("flags", Backup());

        Load();
        ASSERT_TRUE(SaveLoad::data);
        if (c.liveFifo || c.liveDir) {
            EXPECT_TRUE(Log::Contains("not a regular file"));
            EXPECT_EQ(DamagedFiles().size(), 1u);
            if (c.recovered) {
                EXPECT_EQ(SaveLoad::ReadFile(File()), FixtureRecord("flags"));
            }
            EXPECT_EQ(SaveLoad::startedNew, !c.recovered);
        } else {
            EXPECT_EQ(*SaveLoad::data, FixtureRecord("typical"));
        }
        // and the game can save afterwards
        SaveLoad::data->coin = 77;
        ASSERT_TRUE(SaveLoad::SaveTo(dir.path()));
        EXPECT_EQ(SaveLoad::ReadFile(File())->coin, 77);
    }
}

TEST_F(SaveLoadTest, WithoutAGoodBackupADamagedFileGivesANewRecord) {
    const auto now = std::chrono::system_clock::now();
    struct Case {
        const char* what;
        bool backup;
        const char* says;
    };
    const Case cases[] = {
        {"no backup", false, "started a new record (there is no backup)"},
        {"damaged backup", true, "started a new record (the backup is damaged too:"},
    };
    for (const Case& c : cases) {
        SaveLoad::Reset();
        Log::Clear();
        WriteBytes(File(), {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'});
        if (c.backup) WriteBytes(Backup(), {0x00});
        SaveLoad::LoadFrom(dir.path(), kBuses, kTunes, now);
        ASSERT_EQ(Log::Lines().size(), 2u) << c.what;
        EXPECT_NE(Log::Lines()[1].text.find("not a serialisation stream"), std::string::npos) << c.what;
        EXPECT_NE(Log::Lines()[1].text.find(c.says), std::string::npos) << Log::Lines()[1].text;
        ASSERT_TRUE(SaveLoad::data);
        EXPECT_EQ(*SaveLoad::data, SaveLoad::NewRecord(kBuses, kTunes));
    }
    // two damaged files within the same second keep both
    const std::vector<std::string> aside = DamagedFiles();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(aside[1], aside[0] + "-2");
}

TEST_F(SaveLoadTest, AFileDamagedAfterLoadingIsNotOverwritten) {
    Put("typical", File());
    Load();
    WriteBytes(File(), {0x00, 0x01});
    Put("single_bus", Backup());
    ASSERT_TRUE(SaveLoad::SaveTo(dir.path()));
    EXPECT_TRUE(Log::Contains("is damaged"));
    ASSERT_EQ(DamagedFiles().size(), 1u);
    EXPECT_EQ(ReadBytes(dir.path() / DamagedFiles()[0]), (std::vector<uint8_t>{0x00, 0x01}));
    EXPECT_EQ(*SaveLoad::ReadFile(File()), FixtureRecord("typical"));
    EXPECT_EQ(ReadBytes(Backup()), ReadBytes(FixtureDir() / "single_bus.wk"));  // not replaced by a bad file
}

TEST_F(SaveLoadTest, ARecordTooLargeForASaveFileIsNotWritten) {
    Put("typical", File());
    Load();
    SaveLoad::data->unlocked = GrowableList<bool>::Restore(SaveLoad::data->unlocked.items(),
                                                           GameData::kMaxFileBytes, 1);
    EXPECT_FALSE(SaveLoad::SaveTo(dir.path()));
    EXPECT_TRUE(Log::Contains("a save file may have; nothing written"));
    EXPECT_EQ(ReadBytes(File()), ReadBytes(FixtureDir() / "typical.wk"));
}

TEST_F(SaveLoadTest, LoadAndSaveUseTheRuntimesDataDirectoryAndTheGarageData) {
    host::Runtime::Options o;
    o.dataDir = dir.path();
    o.configDir = dir.path() / "config";
    host::Runtime rt(o);
    SaveLoad::Load();
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"new"});
    ASSERT_TRUE(SaveLoad::data);
    EXPECT_EQ(SaveLoad::data->unlocked.Count(), 12);         // data/garage.json
    EXPECT_EQ(SaveLoad::data->klaksonUnlocked->Count(), 10);
    ASSERT_TRUE(SaveLoad::Save());
    EXPECT_TRUE(fs::exists(File()));
}
