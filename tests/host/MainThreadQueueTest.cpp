// The callbacks of outside services reach the game one way: through the runtime's main-thread
// queue, at the start of the next frame, in the order they were posted, whichever service
// (game services or adverts) and whichever thread they come from.
#include "common/ScratchRuntime.h"
#include "host/Adverts.h"
#include "host/MainThreadQueue.h"
#include "host/PlayGames.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MainThreadQueueTest, ServiceCallbacksArriveAtTheNextFrameInTheOrderPosted) {
    testcommon::ScratchRuntime s("parapap-queue");
    host::Runtime& rt = *s.rt;
    auto games = std::make_unique<host::ScriptedPlayGames>(rt.mainThread());
    games->outcomes = {host::SignInStatus::Success};
    host::ScriptedPlayGames* client = games.get();
    rt.SetPlayGames(std::move(games));

    std::vector<std::string> order;
    client->Authenticate([&](host::SignInStatus st) {
        order.push_back(st == host::SignInStatus::Success ? "signed in" : "not signed in");
        // what a callback asks for comes a frame later, never inside this one
        client->ReportScore(10, "board", [&](bool ok) { order.push_back(ok ? "score" : "no score"); });
    });
    rt.adverts().Initialize([&] { order.push_back("adverts"); });
    std::thread([&] { rt.mainThread().Post([&] { order.push_back("from a thread"); }); }).join();
    EXPECT_TRUE(order.empty()) << "nothing is called from inside the call that asked";
    EXPECT_FALSE(rt.mainThread().Empty());

    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"signed in", "adverts", "from a thread"}));
    EXPECT_TRUE(client->IsAuthenticated());
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(order.back(), "score");
    EXPECT_TRUE(rt.mainThread().Empty());
}

TEST(MainThreadQueueTest, ACallbackOfAClientThatIsGoneIsDropped) {
    testcommon::ScratchRuntime s("parapap-queue");
    host::Runtime& rt = *s.rt;
    auto games = std::make_unique<host::ScriptedPlayGames>(rt.mainThread());
    games->outcomes = {host::SignInStatus::Success};
    int calls = 0;
    games->Authenticate([&](host::SignInStatus) { ++calls; });
    rt.SetPlayGames(std::move(games));
    rt.SetPlayGames(std::make_unique<host::UnavailablePlayGames>(rt.mainThread()));  // the first one goes
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(rt.mainThread().Empty());

    rt.playGames().Authenticate([&](host::SignInStatus st) { calls += st == host::SignInStatus::NotAvailable; });
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
