/*
 * Hashes passwords with libsodium and issues and checks signed tokens. The constructor turns the
 * key material into the signing key; Issue signs a text body with it, and Check verifies that
 * signature before it reads a field. HashPassword and CheckPassword share one semaphore, so they
 * compete for the same slots. InitCrypto has to succeed before the rest is used.
 */
#include "Auth.h"

#include <sodium.h>

#include <stdexcept>

namespace server {
namespace {

std::string Base64Url(const std::string& raw) {
    // The length macro counts the terminating zero: a 32-byte MAC needs 43 characters, so 44 are
    // reserved here.
    std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

std::optional<std::string> FromBase64Url(const std::string& text) {
    std::string out(text.size(), '\0');
    size_t len = 0;
    // With no end pointer passed, libsodium fails on trailing characters it cannot decode, so the
    // whole text must be valid.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.c_str(), text.size(),
                          nullptr, &len, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

constexpr const char* kTokenVersion = "p2";

}  // namespace

// sodium_init returns 1 when it has already run, so a repeated call still reports success.
bool InitCrypto() { return sodium_init() >= 0; }

std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

Auth::Auth(const std::string& keyMaterial, int64_t tokenSeconds, HashCost cost) : tokenSeconds_(tokenSeconds) {
    if (keyMaterial.size() < kMinKeyBytes) throw std::invalid_argument("the token key needs at least 32 bytes");
    static_assert(sizeof key_ == crypto_auth_KEYBYTES);
    // Hashing brings key material of any length to the fixed key size. No salt goes in, so the
    // same material gives the same key and tokens stay valid across restarts.
    crypto_generichash(key_, sizeof key_, reinterpret_cast<const unsigned char*>(keyMaterial.data()),
                       keyMaterial.size(), nullptr, 0);
    if (cost == HashCost::Interactive) {
        ops_ = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        mem_ = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    } else {
        ops_ = crypto_pwhash_OPSLIMIT_MIN;
        mem_ = crypto_pwhash_MEMLIMIT_MIN;
    }
}

std::string Auth::HashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    hashing_.acquire();
    const int rc = crypto_pwhash_str_alg(out, password.data(), password.size(), ops_, mem_, crypto_pwhash_ALG_ARGON2ID13);
    // The slot is given back before the result is tested, so the throw below cannot keep it.
    hashing_.release();
    if (rc != 0) throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool Auth::CheckPassword(const std::string& hash, const std::string& password) {
    hashing_.acquire();
    // Salt and cost come from the stored hash, not from ops_ and mem_, so older hashes still
    // verify after a cost change.
    const int rc = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size());
    hashing_.release();
    return rc == 0;
}

std::string Auth::Sign(const std::string& body) const {
    unsigned char mac[crypto_auth_BYTES];
    crypto_auth(mac, reinterpret_cast<const unsigned char*>(body.data()), body.size(), key_);
    return Base64Url(std::string(reinterpret_cast<const char*>(mac), sizeof mac));
}

// p2.<account>.<generation>.<expiry>.<mac, base64url>
Auth::Token Auth::Issue(int64_t account, int64_t generation, int64_t now) const {
    const int64_t expires = now + tokenSeconds_;
    // Account 7, generation 2, now 1000 and a lifetime of 3600 give "p2.7.2.4600", then a dot and
    // the MAC.
    const std::string body = std::string(kTokenVersion) + "." + std::to_string(account) + "." +
                             std::to_string(generation) + "." + std::to_string(expires);
    return {body + "." + Sign(body), expires};
}

std::optional<Auth::Claims> Auth::Check(const std::string& token, int64_t now) const {
    if (token.size() > 1024) return std::nullopt;
    // The base64url alphabet has no dot, so the last one always separates body and MAC.
    const size_t macDot = token.rfind('.');
    if (macDot == std::string::npos) return std::nullopt;
    const std::string body = token.substr(0, macDot);
    const auto mac = FromBase64Url(token.substr(macDot + 1));
    // The verify call reads a full MAC from the pointer, so a shorter one must be refused first.
    if (!mac || mac->size() != crypto_auth_BYTES) return std::nullopt;
    if (crypto_auth_verify(reinterpret_cast<const unsigned char*>(mac->data()),
                           reinterpret_cast<const unsigned char*>(body.data()), body.size(), key_) != 0)
        return std::nullopt;
    // The body is ours from here on: "p2.<account>.<generation>.<expiry>".
    int64_t parts[3] = {};
    size_t at = body.find('.');
    if (at == std::string::npos || body.substr(0, at) != kTokenVersion) return std::nullopt;
    for (int64_t& part : parts) {
        const size_t next = body.find('.', at + 1);
        const std::string digits = body.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        // Eighteen digits always fit in an int64_t, so stoll cannot throw; signs and spaces are
        // refused too.
        if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        part = std::stoll(digits);
        at = next;
        // The first two numbers need a dot after them; without this test, npos + 1 would wrap to 0
        // and parsing would restart at the version.
        if (&part != &parts[2] && at == std::string::npos) return std::nullopt;
    }
    // A fourth field is refused, and a token expiring at 4600 is already invalid when now is 4600.
    if (at != std::string::npos || parts[2] <= now) return std::nullopt;
    return Claims{parts[0], parts[1]};
}

}  // namespace server
