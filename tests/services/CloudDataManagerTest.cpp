// The cloud screen as a player uses it: the menu's game-services screens against a real
// parapap-server, and the screen's answer to every kind of download reply.
#include "common/ServiceFixture.h"

#include "host/Files.h"
#include "host/PrefStore.h"
#include "host/Ui.h"
#include "host/UiInputField.h"
#include "scenes/ServiceScreens.h"
#include "services/CloudDataManager.h"
#include "services/GameServices.h"
#include "services/GooglePlayGameServices.h"
#include "services/MemoryManager.h"
#include "services/save/GameDataText.h"
#include "services/save/SaveLoad.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

using host::HttpReply;
using json = nlohmann::json;

namespace {

// Tests the cloud copy of the player's record at three levels. CloudScreenTest taps through the
// menu's own widgets against a running server, from sign-in to upload and restore.
// CloudRepliesTest scripts the sign-in and answers downloads from a local HTTP stub, so a test
// picks the status and body and then looks at buttons, labels and the local save. The last tests
// call the manager's static functions directly. Both fixtures reset GameServices and SaveLoad
// before and after each test, because that state is static and would carry over into the next one.
constexpr const char* kNotLoggedIn = "You are not signed in: sign in to use the cloud copy.";

// The menu with only the game-services screens, and an empty first scene.
void RegisterScenes(host::Runtime& rt, int* startLoads) {
    // The first scene only counts its loads, which is how a test sees that a restore went back to
    // it.
    rt.RegisterScene("Start", 0, [startLoads](host::Runtime&) { ++*startLoads; });
    rt.RegisterScene("Menu", 1, [](host::Runtime& r) {
        host::GameObject* canvas = r.CreateObject("Canvas");
        canvas->AddComponent<host::Canvas>();
        scenes::BuildServiceScreens(r, canvas);
    });
}

class CloudScreenTest : public testing_common::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // Static state left by an earlier test in the same process has to go before this test
        // loads its own record.
        GameServices::ResetStatics();
        SaveLoad::Reset();
        // A garage of 12 buses and 10 tunes: these are the totals in the summaries below, such as
        // 2/12 and 2/10.
        SaveLoad::LoadFrom(dir / "data", 12, 10);
        // Language 0 gives the English texts that this fixture's tests compare; CloudRepliesTest
        // starts with 1, Indonesian.
        rt.prefs().SetInt("Localization", 0);
        CloudDataManager::serviceAddress = server->url();
        RegisterScenes(rt, &startLoads);
    }
    void TearDown() override {
        // The address is static too, and this test's server is not there for the next one.
        CloudDataManager::serviceAddress.clear();
        GameServices::ResetStatics();
        SaveLoad::Reset();
    }

    // A missing widget fails the test but does not end it, so null can come back and callers check
    // for it.
    host::GameObject* Widget(const std::string& name) {
        host::GameObject* g = rt.Find(name);
        EXPECT_NE(g, nullptr) << name << " is not on screen";
        return g;
    }
    // The UI reports which object took the tap. Anything other than the widget itself is a
    // failure, so a button covered by another one is noticed. The step afterwards lets the frame
    // act on the tap.
    void Tap(const std::string& name) {
        if (host::GameObject* g = Widget(name)) {
            EXPECT_EQ(rt.ui().Tap(g), g) << name << " did not take the tap";
        }
        rt.Step(0.02f);
    }
    // A tap on a button that leaves the scene: the button is gone after it.
    void TapAndLeave(const std::string& name) {
        if (host::GameObject* g = Widget(name)) rt.ui().Tap(g);
        rt.Step(0.02f);
    }
    // The tap comes first to give the field the focus, since the typed text goes to the runtime's
    // input and names no field.
    void Type(const std::string& field, const std::string& text) {
        Tap(field);
        rt.input.TypeText(text);
        rt.Step(0.02f);
    }
    CloudDataManager& Cloud() { return *rt.Find("GameServices")->GetComponent<CloudDataManager>(); }
    // Upload and Restore start nothing: they tell whether the player could press the button now.
    bool Upload() { return Cloud().saveButton->interactable; }
    bool Restore() { return Cloud().loadButton->interactable; }
    // The end of a request is read from the log, so a line left by an earlier request also counts.
    // Clear the log before waiting for a second reply.
    bool Replied() { return host::Log::Contains("Retrieve Data"); }

    // The menu opens, the sign-in popup asks, the player creates an account.
    void SignInFromTheMenu(const std::string& email) {
        // A failed ASSERT in here leaves only this helper, and the calling test carries on after
        // it.
        rt.LoadScene("Menu");
        ASSERT_TRUE(StepUntil([&] { return rt.Find("SignInPopup") != nullptr; })) << "the popup opens at start";
        Type("sign-in-email", email);
        Type("sign-in-password", "long enough");
        Tap("sign-in-create");
        ASSERT_TRUE(StepUntil([&] { return GooglePlayGameServices::LoggedIn(); }));
        EXPECT_EQ(rt.Find("SignInPopup"), nullptr) << "the popup closes";
    }

    int startLoads = 0;
};

TEST_F(CloudScreenTest, WithoutSignInNothingIsSent) {
    rt.LoadScene("Menu");
    ASSERT_TRUE(StepUntil([&] { return rt.Find("SignInPopup") != nullptr; }));
    Tap("sign-in-close");
    EXPECT_TRUE(rt.prefs().HasKey("NOGPGS"));
    Tap("services-cloud");
    Tap("cloud-check");
    EXPECT_EQ(Cloud().debug->text, kNotLoggedIn);
    EXPECT_TRUE(Cloud().debug->gameObject()->activeInHierarchy());
    const host::GameObject* confirm = rt.Find("CloudConfirm");
    EXPECT_TRUE(!confirm || !confirm->activeInHierarchy()) << "no confirmation card over the message";
    // Nothing is waiting in the HTTP queue, which shows that no request was made, not merely that
    // no reply has come yet.
    EXPECT_EQ(rt.http().Pending(), 0u);
    EXPECT_FALSE(Upload());
    EXPECT_FALSE(Restore());
}

TEST_F(CloudScreenTest, SignInUploadWipeAndRestoreOnAFreshDevice) {
    SignInFromTheMenu("rider@example.com");
    SaveLoad::data->coin = MemoryManager::StoredFromBalance(4321);
    SaveLoad::data->unlocked[5] = true;
    (*SaveLoad::data->klaksonUnlocked)[3] = true;
    // Taken before the upload, this text is the reference for the server's copy, the restored
    // record and the save file.
    const std::string uploaded = GameDataText::ToJson(*SaveLoad::data);

    Tap("services-cloud");
    // The lines are balance, buses, the shdUnlocked count and tunes. A new record already owns one
    // bus and one tune, so unlocking bus 5 and tune 3 gives 2/12 and 2/10.
    EXPECT_EQ(Cloud().currentDataLabel1->text, ": 4321\n: 2/12\n: 0/12\n: 2/10");
    Tap("cloud-check");
    ASSERT_TRUE(StepUntil([&] { return Replied(); }));
    // A new account has no copy yet, so uploading is offered and restoring is not.
    EXPECT_EQ(Cloud().serverDataLabel->text, "Can't find data with e-mail rider@example.com");
    EXPECT_EQ(Cloud().emailLabel->text, "Signed in as: rider@example.com");
    EXPECT_TRUE(Upload());
    EXPECT_FALSE(Restore());

    Tap("cloud-upload");
    ASSERT_TRUE(StepUntil([&] { return Cloud().cloudSaveNotif->gameObject()->activeSelf(); }));
    EXPECT_EQ(Cloud().cloudSaveNotif->text, "Your data is saved successfully");

    // The service holds exactly the record's text form.
    auto http = server->Client();
    const std::string token = rt.playGames().Token();
    const auto stored = testing_common::PostForm(http, "/cloud/download", {{"email", "rider@example.com"}, {"token", token}});
    // player_data is a string inside the JSON reply, so the comparison covers the record's text
    // exactly, including field order and spacing.
    EXPECT_EQ(json::parse(stored.second).at("player_data"), uploaded);

    // Another device: no save file; the same account restores coins, buses and tunes.
    SaveLoad::Reset();
    // The file has to go as well as the record in memory, or LoadFrom would read the old save
    // back.
    std::filesystem::remove_all(dir / "data");
    SaveLoad::LoadFrom(dir / "data", 12, 10);
    // A new record's coin field has not been given the bias, so it reads as minus the bias and not
    // as 0. Tests that need a certain balance set it through StoredFromBalance.
    EXPECT_EQ(MemoryManager::BalanceFromStored(SaveLoad::data->coin), -MemoryManager::kCoinBias);
    rt.LoadScene("Menu");
    rt.Step(0.02f);
    ASSERT_TRUE(StepUntil([&] { return GooglePlayGameServices::LoggedIn(); })) << "the kept token signs in";
    // The first check's log line would otherwise satisfy Replied() at once, before the second
    // reply is in.
    host::Log::Clear();
    Tap("services-cloud");
    Tap("cloud-check");
    ASSERT_TRUE(StepUntil([&] { return Replied(); }));
    EXPECT_TRUE(Upload());
    EXPECT_TRUE(Restore());
    EXPECT_EQ(Cloud().serverDataLabel->text, ": 4321\n: 2/12\n: 0/12\n: 2/10");
    TapAndLeave("cloud-restore");
    rt.Step(0.02f);
    EXPECT_EQ(startLoads, 1) << "the first scene loads again";
    EXPECT_EQ(GameDataText::ToJson(*SaveLoad::data), uploaded);
    // The restore must reach the disk as well as the record in memory, or it would be lost at the
    // next start.
    EXPECT_EQ(GameDataText::ToJson(*SaveLoad::ReadFile(dir / "data" / "parapap.wk")), uploaded);
}

TEST_F(CloudScreenTest, ARestoredRecordWithFewerBusesGainsTheGaragesOnes) {
    SignInFromTheMenu("old@example.com");
    // A record from a garage of 3 buses, while this one has 12; the tune count is the same.
    GameData old = SaveLoad::NewRecord(3, 10);
    old.coin = MemoryManager::StoredFromBalance(70);
    auto http = server->Client();
    // Posted straight to the server, because the screen could only upload the local record with
    // its 12 buses.
    ASSERT_EQ(testing_common::PostForm(http, "/cloud/upload", {{"email", "old@example.com"},
                                                               {"data", GameDataText::ToJson(old)},
                                                               {"token", rt.playGames().Token()}})
                  .first,
              200);
    Tap("services-cloud");
    Tap("cloud-check");
    ASSERT_TRUE(StepUntil([&] { return Replied(); }));
    // The summary counts against the copy's own size, hence 1/3 and not 1/12: the missing buses
    // are added on restore, not on download.
    EXPECT_EQ(Cloud().serverDataLabel->text, ": 70\n: 1/3\n: 0/3\n: 1/10");
    TapAndLeave("cloud-restore");
    // 12 buses in the garage less 3 in the copy leaves 9 to add, and the bus stats are filled up
    // by the same number.
    EXPECT_TRUE(host::Log::Contains("kurang bus 9"));
    EXPECT_TRUE(host::Log::Contains("kurang stats 9"));
    EXPECT_EQ(SaveLoad::data->unlocked.Count(), 12);
    EXPECT_EQ(SaveLoad::data->busStats.Count(), 12);
    EXPECT_EQ(SaveLoad::data->shdUnlocked->Count(), 12);
    EXPECT_EQ(MemoryManager::BalanceFromStored(SaveLoad::data->coin), 70);
}

// ---------------------------------------------------------------- every kind of reply

class CloudRepliesTest : public ::testing::Test {
protected:
    CloudRepliesTest() : dir(testing_common::FreshDir("parapap-cloud-replies-")), rt(testing_common::ServiceFixture::Options(dir)) {}
    ~CloudRepliesTest() override {
        // listen_after_bind returns only once the stub is stopped, so the stop has to come before
        // the join. The thread may not be joinable: one test joins it itself, and a failed SetUp
        // may never have started it.
        stub.stop();
        if (thread.joinable()) thread.join();
        std::filesystem::remove_all(dir);
    }
    void SetUp() override {
        host::Log::SetEcho(false);
        host::Log::Clear();
        GameServices::ResetStatics();
        SaveLoad::Reset();
        SaveLoad::LoadFrom(dir / "data", 12, 10);
        rt.prefs().SetInt("Localization", 1);
        // The handler runs on the stub's threads and shares status, reply, seen and headers with
        // the test without a lock. Set or read them only while no request is under way.
        stub.Post("/download", [this](const httplib::Request& req, httplib::Response& res) {
            seen = req.params;
            headers = {req.get_header_value("accept"), req.get_header_value("accept-encoding"),
                       req.get_header_value("user-agent")};
            res.status = status;
            res.set_content(reply, "text/plain");
        });
        stub.set_keep_alive_max_count(1);  // closed after each reply, so the stub stops at once
        // Binding before the thread starts makes the port known here, in time for downloadUrl; a
        // free port also keeps parallel test runs apart.
        port = stub.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { stub.listen_after_bind(); });
        // a stop before the loop runs would be lost, and the join would wait for ever
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stub.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(stub.is_running());
        // The scripted sign-in is put in before the components exist, so the frames stepped below
        // sign in through it with nothing typed.
        auto c = std::make_unique<host::ScriptedPlayGames>(rt.mainThread());
        c->outcomes = {host::SignInStatus::Success};
        c->email = "p@example.com";
        rt.SetPlayGames(std::move(c));
        host::GameObject* g = rt.CreateObject("Cloud");
        g->AddComponent<GooglePlayGameServices>();
        cloud = g->AddComponent<CloudDataManager>();
        // No menu is built in this fixture, so each label and button the tests need is created
        // bare and wired in by hand.
        for (auto* label : {&cloud->serverDataLabel, &cloud->cloudSaveNotif, &cloud->emailLabel, &cloud->debug})
            *label = rt.CreateObject("Label")->AddComponent<host::Text>();
        cloud->saveButton = rt.CreateObject("Save")->AddComponent<host::Button>();
        cloud->loadButton = rt.CreateObject("Load")->AddComponent<host::Button>();
        // Hidden from the start, so that finding it active later proves the manager showed it.
        cloud->cloudSaveNotif->gameObject()->SetActive(false);
        cloud->downloadUrl = "http://127.0.0.1:" + std::to_string(port) + "/download";
        // Sign-in has to complete within these two frames, as the assertion after them requires.
        rt.Step(0.02f);
        rt.Step(0.02f);
        ASSERT_TRUE(GooglePlayGameServices::LoggedIn());
    }
    void TearDown() override {
        GameServices::ResetStatics();
        SaveLoad::Reset();
    }
    void Download() {
        // Clearing comes before the request, since the loop below takes the log line as the sign
        // that the reply was handled.
        host::Log::Clear();
        cloud->RetrieveData();
        // The steps let the runtime handle the reply and the sleep gives the network real time to
        // deliver it. 2000 rounds of 2 ms allow at least 4 s before the test gives up.
        for (int i = 0; i < 2000 && !host::Log::Contains("Retrieve Data"); ++i) {
            rt.Step(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(host::Log::Contains("Retrieve Data"));
    }

    // Keep dir declared ahead of rt: members are initialised in the order of declaration, and rt's
    // options are made from dir.
    std::filesystem::path dir;
    host::Runtime rt;
    httplib::Server stub;
    std::thread thread;
    int port = 0;
    int status = 200;
    std::string reply;
    httplib::Params seen;
    std::vector<std::string> headers;
    CloudDataManager* cloud = nullptr;
};

TEST_F(CloudRepliesTest, ButtonStatesAndTextsForEachReply) {
    GameData stored = SaveLoad::NewRecord(12, 10);
    stored.coin = MemoryManager::StoredFromBalance(1500);
    // With the bus a new record owns this makes 3/12, and the two lines after it make 1/12 and
    // 2/10, as the readable case expects.
    stored.unlocked[1] = stored.unlocked[2] = true;
    (*stored.shdUnlocked)[0] = true;
    (*stored.klaksonUnlocked)[1] = true;
    // The record is turned into text first and then placed as a string in the reply, so it is
    // encoded twice, as the service sends it.
    const std::string record = json{{"player_email", "p@example.com"},
                                    {"player_data", GameDataText::ToJson(stored)},
                                    {"player_last_save", "2026-12-24T12:00:00Z"}}
                                   .dump();
    struct Case {
        int status;
        std::string reply;
        bool upload, restore;
        std::string label;
    };
    // With status 200 the player may upload even over a missing or unreadable copy, but restore
    // needs a readable one. An error status turns both buttons off and leaves the label alone. The
    // "[1]" case is valid JSON outside and inside, yet its inner text is a list and no record.
    const Case cases[] = {
        {200, "Data not found", true, false, "Tidak menemukan data p@example.com"},
        {200, record, true, true, ": 1500\n: 3/12\n: 1/12\n: 2/10"},
        {200, "<html>proxy error</html>", true, false, "Data cloud tidak dapat dibaca"},
        {200, R"({"player_email":"p@example.com","player_data":"[1]","player_last_save":""})", true, false,
         "Data cloud tidak dapat dibaca"},
        {500, "Internal error", false, false, "(unchanged)"},
        {401, "Sign-in needed", false, false, "(unchanged)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        status = c.status;
        reply = c.reply;
        // A marker written before each download, so that a reply which must not touch the label
        // can be told from one that writes it.
        cloud->serverDataLabel->text = "(unchanged)";
        Download();
        EXPECT_EQ(cloud->saveButton->interactable, c.upload);
        EXPECT_EQ(cloud->loadButton->interactable, c.restore);
        EXPECT_EQ(cloud->serverDataLabel->text, c.label);
        EXPECT_EQ(cloud->serverData.has_value(), c.restore) << "only a readable record can be restored";
    }
    // The request: exactly the three headers, the e-mail and the sign-in token.
    EXPECT_EQ(headers, (std::vector<std::string>{"*/*", "gzip, deflate", "runscope/0.1"}));
    // seen and headers hold the last request of the loop; each new one overwrites them.
    EXPECT_EQ(seen.find("email")->second, "p@example.com");
    EXPECT_EQ(seen.find("token")->second, "scripted-token");
}

// Any client can store anything under an address: a copy that is no valid player record is
// refused in the player's language, cannot be restored, and the local save stays.
TEST_F(CloudRepliesTest, ACopyThatIsNoValidPlayerRecordIsRefused) {
    // Wraps the text in a well-formed reply, so player_data alone decides whether the copy is
    // refused.
    const auto stored = [](const std::string& data) {
        return json{{"player_email", "p@example.com"}, {"player_data", data}, {"player_last_save", ""}}.dump();
    };
    GameData negative = SaveLoad::NewRecord(12, 10);
    negative.coin = MemoryManager::StoredFromBalance(-1);
    GameData noBus = SaveLoad::NewRecord(12, 10);
    // A valid balance is set here and in the records below, so that each is refused for the one
    // fault it is meant to show.
    noBus.coin = MemoryManager::StoredFromBalance(10);
    noBus.unlocked[0] = false;
    // The garage has 12 buses and 10 tunes, so 40 buses here and 64 tunes below are both beyond
    // it.
    GameData tooMany = SaveLoad::NewRecord(40, 10);
    tooMany.coin = MemoryManager::StoredFromBalance(10);
    GameData tooManyTunes = SaveLoad::NewRecord(12, 64);
    tooManyTunes.coin = MemoryManager::StoredFromBalance(10);
    const std::pair<const char*, std::string> cases[] = {
        {"fields missing", "{}"},
        {"balance below 0", GameDataText::ToJson(negative)},
        {"bus 0 not owned", GameDataText::ToJson(noBus)},
        {"more buses than the garage", GameDataText::ToJson(tooMany)},
        {"more tunes than the garage", GameDataText::ToJson(tooManyTunes)},
    };
    SaveLoad::data->coin = MemoryManager::StoredFromBalance(321);
    // Saved first, so that memory and file hold the same record and both can be compared with one
    // text.
    ASSERT_TRUE(SaveLoad::Save());
    const std::string local = GameDataText::ToJson(*SaveLoad::data);
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        for (const int language : {0, 1}) {
            rt.prefs().SetInt("Localization", language);
            status = 200;
            reply = stored(data);
            Download();
            EXPECT_TRUE(cloud->saveButton->interactable) << "the local record can still be uploaded";
            EXPECT_FALSE(cloud->loadButton->interactable);
            EXPECT_FALSE(cloud->serverData.has_value());
            EXPECT_EQ(cloud->serverDataLabel->text,
                      language == 0 ? "The cloud copy is not a valid player record, so it cannot be restored; the save "
                                      "on this device is kept."
                                    : "Data cloud bukan data pemain yang sah, jadi tidak dapat dipulihkan; data di "
                                      "perangkat ini tetap disimpan.");
            // Called directly although the button is off: with no serverData it must change
            // neither the record nor the file.
            cloud->PopulateServerData();
            EXPECT_EQ(GameDataText::ToJson(*SaveLoad::data), local);
            EXPECT_EQ(GameDataText::ToJson(*SaveLoad::ReadFile(dir / "data" / "parapap.wk")), local);
        }
    }
}

// A restore whose save cannot be written leaves the record of this device in play: the
// next change (a run's coins) saves that record, not the copy the screen said was not restored.
TEST_F(CloudRepliesTest, ACopyThatCannotBeSavedLeavesThisDevicesRecordInPlay) {
    GameData stored = SaveLoad::NewRecord(12, 10);
    stored.coin = MemoryManager::StoredFromBalance(9000);
    (*stored.klaksonUnlocked)[4] = true;
    reply = json{{"player_email", "p@example.com"}, {"player_data", GameDataText::ToJson(stored)}, {"player_last_save", ""}}
                .dump();
    SaveLoad::data->coin = MemoryManager::StoredFromBalance(321);
    ASSERT_TRUE(SaveLoad::Save());
    const std::string local = GameDataText::ToJson(*SaveLoad::data);
    // Keeps the address and not a copy, to show later that the failed restore did not put another
    // object in its place.
    const GameData* live = &*SaveLoad::data;
    Download();
    ASSERT_TRUE(cloud->serverData.has_value());
    // The hook returns true for the save file alone, which makes its write fail at whichever step
    // comes first; other files are written as usual.
    host::SetWriteFaultHook([](host::WriteStep, const std::filesystem::path& f) { return f.filename() == "parapap.wk"; });
    cloud->PopulateServerData();
    // Removed straight after the restore, because the Save further down has to succeed.
    host::SetWriteFaultHook({});
    EXPECT_EQ(cloud->serverDataLabel->text, "Data tidak dapat disimpan di perangkat ini");
    EXPECT_EQ(&*SaveLoad::data, live) << "the live record stays where the coin code holds it";
    EXPECT_EQ(GameDataText::ToJson(*SaveLoad::data), local);
    // This stands for the next change in play: had the refused copy stayed in memory, it would
    // reach the file now.
    ASSERT_TRUE(SaveLoad::Save());
    EXPECT_EQ(GameDataText::ToJson(*SaveLoad::ReadFile(dir / "data" / "parapap.wk")), local);
}

TEST_F(CloudRepliesTest, AnUnreachableServiceShowsTheNoInternetNotice) {
    stub.stop();
    // Joined here so the stub is surely down before the download; the destructor then finds the
    // thread not joinable and skips its own join.
    thread.join();
    Download();
    EXPECT_TRUE(host::Log::Contains("Masuk"));
    EXPECT_TRUE(cloud->cloudSaveNotif->gameObject()->activeSelf());
    EXPECT_EQ(cloud->cloudSaveNotif->text, "Membutuhkan koneksi internet");
    EXPECT_FALSE(cloud->saveButton->interactable);
    EXPECT_FALSE(cloud->loadButton->interactable);
}

TEST(CloudDataManager, NoInternetIsAnyFailureToResolveOrReachTheHost) {
    struct Case {
        bool network;
        std::string error;
        bool noInternet;
    };
    // The host message counts in any letter case and even without the network flag. The flag alone
    // is not enough: the reply that is too large is a network error, yet the host was reached.
    const Case cases[] = {
        {true, "Cannot resolve destination host (Could not resolve host: x)", true},
        {true, "CANNOT RESOLVE DESTINATION HOST", true},
        {false, "cAnNoT rEsOlVe DeStInAtIoN hOsT", true},
        {true, "Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server", true},
        {true, "Connection timed out after 10001 milliseconds", true},
        {true, "reply larger than 16777216 bytes", false},
        {false, "HTTP/1.1 500 Internal Server Error", false},
    };
    for (const Case& c : cases) {
        HttpReply r;
        r.isNetworkError = c.network;
        r.isHttpError = !c.network;
        r.error = c.error;
        EXPECT_EQ(CloudDataManager::IsNoInternet(r), c.noInternet) << c.error;
    }
}

TEST(CloudDataManager, DataSummaryShowsTheBalanceWithoutTheBias) {
    GameData d = SaveLoad::NewRecord(12, 10);
    d.coin = MemoryManager::StoredFromBalance(1500);
    // Buses 4 and 7 join the one a new record owns, giving 3/12; tune 9 joins the first tune,
    // giving 2/10.
    d.unlocked[4] = d.unlocked[7] = true;
    (*d.shdUnlocked)[2] = true;
    (*d.klaksonUnlocked)[9] = true;
    EXPECT_EQ(CloudDataManager::GetDataDetail(d), ": 1500\n: 3/12\n: 1/12\n: 2/10");
}

}  // namespace
