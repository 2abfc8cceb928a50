#pragma once
// Passwords and sign-in tokens. Passwords are kept only as Argon2id hashes (libsodium's
// crypto_pwhash string form, salt and cost included). A token names the account by its
// number (never its e-mail address), the account's token generation and an expiry time,
// and is signed with HMAC-SHA-512/256 under the service's key. Raising the account's
// generation (sign out everywhere, a new password) makes every earlier token worthless.
#include <cstdint>
#include <optional>
#include <semaphore>
#include <string>

namespace server {

// Argon2id cost. "interactive" is libsodium's recommendation for sign-ins; "low" is for
// tests and load runs only, where hashing time is not what is being measured.
enum class HashCost { Interactive, Low };

class Auth {
public:
    // `keyMaterial`: at least 32 bytes; the signing key is derived from it.
    Auth(const std::string& keyMaterial, int64_t tokenSeconds, HashCost cost);

    std::string HashPassword(const std::string& password);
    bool CheckPassword(const std::string& hash, const std::string& password);

    struct Token {
        std::string text;
        int64_t expires = 0;  // seconds since 1970
    };
    struct Claims {
        int64_t account = 0;
        int64_t generation = 0;
    };
    Token Issue(int64_t account, int64_t generation, int64_t now) const;
    // What a well-signed, unexpired token says; none otherwise. The caller compares the
    // generation with the account's.
    std::optional<Claims> Check(const std::string& token, int64_t now) const;

    static constexpr size_t kMinKeyBytes = 32;

private:
    std::string Sign(const std::string& body) const;
    unsigned char key_[32];
    int64_t tokenSeconds_;
    unsigned long long ops_;
    size_t mem_;
    // Each Argon2id hash takes its memory cost (64 MiB when interactive): a few at a
    // time, the rest wait, so a burst of sign-ins cannot exhaust the machine.
    std::counting_semaphore<64> hashing_{4};
};

// libsodium is ready (once per process); false if it cannot start.
bool InitCrypto();
// Hex text of `bytes` random bytes.
std::string RandomHex(size_t bytes);

}  // namespace server
