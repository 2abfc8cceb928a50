// The store's writes from many request threads at once on SQLite, where the writes that
// queue meanwhile are committed together: each caller still gets its own result, and a
// write that cannot be done is refused alone, leaving the others of its commit whole.
#include "Store.h"
#include "common/ServerProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using server::Store;

TEST(StoreTest, ConcurrentWritesEachKeepTheirOwnResult) {
    const auto dir = testing_common::FreshDir("parapap-store-");
    {
        Store store(server::DbTarget::Parse((dir / "store.db").string()), 8);
        constexpr int kPlayers = 8, kUploads = 40;
        std::vector<int64_t> ids(kPlayers, 0);
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        for (int p = 0; p < kPlayers; ++p)
            threads.emplace_back([&, p] {
                // every thread also tries to take one shared address: only one may get it
                if (!store.CreateAccount("same@example.com", "hash", "same", "2026-12-24T10:00:00")) ++refused;
                const auto id = store.CreateAccount("p" + std::to_string(p) + "@example.com", "hash",
                                                    "p" + std::to_string(p), "2026-12-24T10:00:00");
                ASSERT_TRUE(id.has_value());
                ids[static_cast<size_t>(p)] = *id;
                for (int n = 1; n <= kUploads; ++n) {
                    store.SaveUpload(*id, "p" + std::to_string(p) + "-" + std::to_string(n), "2026-12-24T10:00:00");
                    store.SubmitScore("best", *id, int64_t{p} * 1000 + n, "2026-12-24T10:00:00");
                }
            });
        // a writer whose every write must fail (no such account) among them
        std::atomic<int> failures{0};
        threads.emplace_back([&] {
            for (int n = 0; n < kUploads; ++n) {
                try {
                    store.SaveUpload(987654321, "nobody", "2026-12-24T10:00:00");
                } catch (const server::DbError&) {
                    ++failures;
                }
            }
        });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(failures.load(), kUploads) << "each failing write is refused to its own caller";
        EXPECT_EQ(refused.load(), kPlayers - 1) << "one account per address";
        for (int p = 0; p < kPlayers; ++p) {
            const int64_t id = ids[static_cast<size_t>(p)];
            EXPECT_EQ(store.Uploads(id).size(), static_cast<size_t>(Store::kKeptUploads));
            const auto latest = store.LatestUpload(id);
            ASSERT_TRUE(latest.has_value());
            EXPECT_EQ(latest->data, "p" + std::to_string(p) + "-" + std::to_string(kUploads));
            const auto mine = store.PlayerScore("best", id);
            ASSERT_TRUE(mine.has_value());
            EXPECT_EQ(mine->score, int64_t{p} * 1000 + kUploads);
            EXPECT_EQ(mine->rank, kPlayers - p);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
