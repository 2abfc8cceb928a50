// Tokens and password hashes without a server.
#include "Auth.h"

#include <gtest/gtest.h>

using server::Auth;
using server::HashCost;

namespace {

// 32 characters long. The last test shows that the constructor throws std::invalid_argument for a
// key as short as "short".
const std::string kKey = "0123456789abcdef0123456789abcdef";

TEST(Auth, TokenNamesItsAccountAndGenerationUntilItExpires) {
    ASSERT_TRUE(server::InitCrypto());
    const Auth auth(kKey, 3600, HashCost::Low);
    // Issued at 1000 with a lifetime of 3600, so it expires at 4600. The end is exclusive: 4599
    // still passes and 4600 does not.
    const Auth::Token t = auth.Issue(42, 7, 1000);
    EXPECT_EQ(t.expires, 4600);
    for (int64_t now : {1000, 4599}) {
        const auto c = auth.Check(t.text, now);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->account, 42);
        EXPECT_EQ(c->generation, 7);
    }
    EXPECT_FALSE(auth.Check(t.text, 4600)) << "expired";
}

TEST(Auth, ForgedOrForeignTokensNameNobody) {
    ASSERT_TRUE(server::InitCrypto());
    const Auth auth(kKey, 3600, HashCost::Low);
    const Auth other("another key of at least 32 bytes!", 3600, HashCost::Low);
    const std::string good = auth.Issue(1, 0, 0).text;
    // The same token with the account swapped for another's, a later expiry, or cut.
    const std::string otherAccount = auth.Issue(2, 0, 0).text;
    // Everything up to the last dot comes from account 2's token and the final part from account
    // 1's, so this passes only if the final part does not depend on the account.
    const std::string swapped = otherAccount.substr(0, otherAccount.rfind('.')) + good.substr(good.rfind('.'));
    std::string later = good;
    // Issued at 0, the token carries its expiry as ".3600."; were that text absent, find would
    // give npos and replace would throw.
    later.replace(later.find(".3600."), 6, ".9999.");
    for (const std::string& bad : {swapped, later, good.substr(0, good.size() - 1), std::string("p2...."),
                                   std::string(""), other.Issue(1, 0, 0).text})
        EXPECT_FALSE(auth.Check(bad, 1)) << bad;
    EXPECT_THROW(Auth("short", 1, HashCost::Low), std::invalid_argument);
}

TEST(Auth, PasswordHashIsArgon2idAndChecksOnlyTheRightPassword) {
    ASSERT_TRUE(server::InitCrypto());
    Auth auth(kKey, 60, HashCost::Low);
    const std::string hash = auth.HashPassword("correct horse");
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
    EXPECT_TRUE(auth.CheckPassword(hash, "correct horse"));
    EXPECT_FALSE(auth.CheckPassword(hash, "correct horsE"));
    EXPECT_NE(auth.HashPassword("correct horse"), hash) << "each hash has its own salt";
}

}  // namespace
