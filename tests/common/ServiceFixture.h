#pragma once
// A game runtime beside a real parapap-server: the desktop game-services client on it,
// scratch data and config directories, and frames stepped until a reply has arrived.
#include "common/ServerProcess.h"
#include "host/Http.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "platform/ServiceGamesClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace testing_common {

class ServiceFixture : public ::testing::Test {
public:
    static host::Runtime::Options Options(const std::filesystem::path& d) {
        host::Runtime::Options o;
        o.dataDir = d / "data";
        o.configDir = d / "config";
        return o;
    }

protected:
    // The game (declared last) goes first, so its connections close and the server stops at once.
    ServiceFixture() : dir(FreshDir("parapap-client-test-")), rt(Options(dir)) {}
    ~ServiceFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void SetUp() override {
        host::Log::SetEcho(false);
        host::Log::Clear();
        server = std::make_unique<ServerProcess>();
        InstallClient(server->url());
    }
    void InstallClient(const std::string& url) {
        auto c = std::make_unique<platform::ServiceGamesClient>(rt.mainThread(), rt.http(), url, tokenFile());
        client = c.get();
        rt.SetPlayGames(std::move(c));
    }
    std::filesystem::path tokenFile() const { return dir / "config" / "service-token.json"; }

    // Steps frames (with a little real time for the transfers) until `done`; false after 10 s.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            rt.Step(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Registers (or signs in) `email` through the client, as the popup does.
    host::PasswordSignInError SignIn(const std::string& email, bool create = true,
                                     const std::string& password = "long enough") {
        std::optional<host::PasswordSignInError> result;
        client->SignInWithPassword(email, password, create, [&](host::PasswordSignInError e, const std::string&) { result = e; });
        EXPECT_TRUE(StepUntil([&] { return result.has_value(); }));
        return result.value_or(host::PasswordSignInError::Network);
    }

    std::unique_ptr<ServerProcess> server;
    std::filesystem::path dir;
    host::Runtime rt;
    platform::ServiceGamesClient* client = nullptr;
};

}  // namespace testing_common
