// parapap-server: the game's own service (accounts, leaderboards, achievements and the
// cloud copy of the save), on SQLite by default or on a shared PostgreSQL database.
#include "Auth.h"
#include "Clock.h"
#include "Config.h"
#include "HttpServer.h"
#include "Input.h"
#include "RunVerifier.h"
#include "Service.h"
#include "Store.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <csignal>
#include <cstdio>
#include <optional>
#include <malloc.h>
#include <pthread.h>
#include <thread>

using namespace server;

namespace {

std::optional<Account> AccountOrSay(Store& store, const std::string& email) {
    const EmailCheck check = NormalEmail(email);
    if (!check.email) {
        std::fprintf(stderr, "parapap-server: %s\n", check.error.c_str());
        return std::nullopt;
    }
    auto account = store.FindAccount(*check.email);
    if (!account) std::fprintf(stderr, "parapap-server: no account for that e-mail address\n");
    return account;
}

int ListUploads(Store& store, const std::string& email) {
    const auto account = AccountOrSay(store, email);
    if (!account) return 1;
    const auto uploads = store.Uploads(account->id);
    // An account without uploads is no error: the exit code stays 0, while an unknown account
    // gives 1.
    if (uploads.empty()) std::printf("no uploads\n");
    for (const UploadInfo& u : uploads)
        std::printf("%2d  %s  %lld bytes\n", u.number, u.savedAt.c_str(), static_cast<long long>(u.bytes));
    return 0;
}

int Restore(Store& store, const std::string& email, int number) {
    const auto account = AccountOrSay(store, email);
    if (!account) return 1;
    // One message serves each refusal of RestoreUpload: a number below 1, above kKeptUploads or
    // past the uploads that exist.
    if (!store.RestoreUpload(account->id, number, NowText())) {
        std::fprintf(stderr, "parapap-server: there is no upload %d (1 is the newest, see 'uploads')\n", number);
        return 1;
    }
    std::printf("upload %d is the newest again; the game downloads it next\n", number);
    return 0;
}

int Serve(const Config& config, Store& store) {
    Auth auth(config.tokenKey, config.tokenSeconds, config.hashCost);
    Service service(config, store, auth);
    // scores proven by playing their replays, in children of this same program
    std::error_code ec;
    RunChecks runChecks(DbTarget::Parse(config.db), std::filesystem::read_symlink("/proc/self/exe", ec));
    service.SetRunChecks(&runChecks);
    HttpServer http(Service::Limits(config));
    service.Install(http);

    const int port = http.Listen(config.bind, config.port);
    if (port < 0) {
        std::fprintf(stderr, "parapap-server: cannot listen on %s:%d\n", config.bind.c_str(), config.port);
        return 1;
    }
    // SIGTERM and SIGINT stop the server: requests in flight are answered (for at most ten
    // seconds), then every connection closes.
    std::thread stopper([&http] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGUSR1);  // sent by this thread's owner when serving ends otherwise
        int sig = 0;
        sigwait(&set, &sig);
        if (sig == SIGUSR1) return;
        std::fprintf(stderr, "parapap-server: stopping\n");
        http.Stop();
    });
    if (config.tokenKeyGenerated)
        std::fprintf(stderr, "parapap-server: no token_key configured; sign-ins last as long as this process\n");
    std::fprintf(stderr, "parapap-server: listening on http://%s:%d\n", config.bind.c_str(), port);
    std::fflush(stderr);
    http.Run();
    pthread_kill(stopper.native_handle(), SIGUSR1);
    stopper.join();
    std::fprintf(stderr, "parapap-server: stopped\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // a child the service starts to play one replay (see RunVerifier.h)
    if (argc == 2 && std::string(argv[1]) == "verify-replay") return server::RunVerifier::VerifyReplayMain();
    if (argc == 2 && std::string(argv[1]) == "verify-forks") return server::RunVerifier::VerifyForksMain();
    // Freed memory stays with the process instead of going back to the system after every
    // request that freed a large block: giving it back (and the TLB flush on every core that
    // follows) took about 4 % of the service's time under load.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Blocked in every thread; the stopper thread waits for them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"parapap-server: accounts, leaderboards, achievements and the cloud copy of the save for Parapap"};
    app.footer(Service::EndpointHelp() +
               "\nOperator commands:\n  parapap-server uploads EMAIL      list the kept uploads (1 is the newest)\n"
               "  parapap-server restore EMAIL N    make upload N the newest again\n");
    app.fallthrough();
    std::optional<int> port;
    std::optional<std::string> db, bind, configFile;
    app.add_option("--port", port, "port to listen on (0: any free port; default 8080)");
    app.add_option("--bind", bind, "address to listen on (default 127.0.0.1)");
    app.add_option("--db", db, "SQLite file (default parapap-server.db) or postgresql://... connection string");
    app.add_option("--config", configFile, "JSON configuration file (token_key, limits, ...)");
    std::string email;
    int number = 0;
    CLI::App* restore = app.add_subcommand("restore", "make an earlier upload of a player the newest again");
    restore->add_option("EMAIL", email, "the player's e-mail address")->required();
    restore->add_option("N", number, "which upload: 1 is the newest, up to 10")->required();
    CLI::App* uploads = app.add_subcommand("uploads", "list the kept uploads of a player");
    uploads->add_option("EMAIL", email, "the player's e-mail address")->required();
    CLI11_PARSE(app, argc, argv);

    if (!InitCrypto()) {
        std::fprintf(stderr, "parapap-server: libsodium cannot start\n");
        return 1;
    }
    Config config;
    if (configFile) {
        if (const std::string error = config.LoadFile(*configFile); !error.empty()) {
            std::fprintf(stderr, "parapap-server: %s\n", error.c_str());
            return 2;
        }
    }
    if (port) config.port = *port;
    if (db) config.db = *db;
    if (bind) config.bind = *bind;
    if (const std::string error = config.Finish(); !error.empty()) {
        std::fprintf(stderr, "parapap-server: %s\n", error.c_str());
        return 2;
    }
    try {
        const bool serving = !*restore && !*uploads;
        Store store(DbTarget::Parse(config.db), serving ? config.dbConnections : 1,
                    serving ? Store::Mode::Serve : Store::Mode::Operate);
        if (*restore) return Restore(store, email, number);
        if (*uploads) return ListUploads(store, email);
        return Serve(config, store);
    } catch (const DbError& e) {
        std::fprintf(stderr, "parapap-server: %s\n", e.what());
        return 1;
    }
}
