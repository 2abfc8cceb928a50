/*
 * Fills the service's settings from a JSON file and makes sure a token key exists. LoadFile
 * overlays the file on the values already held, then checks the merged result; Finish runs after
 * it, since it generates a key only when none was set. Both return an empty string on success and
 * otherwise a message. Values are stored as they are read, so a failed load can leave some of them
 * changed.
 */
#include "Config.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace server {

std::string Config::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read the configuration file " + path;
    std::stringstream text;
    text << in.rdbuf();
    // Exceptions are off, so broken JSON yields a discarded value, which fails the object test
    // below just as an array does.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) return "the configuration file " + path + " is not a JSON object";
    try {
        if (j.contains("token_key")) tokenKey = j.at("token_key").get<std::string>();
        // An absent key keeps the member's current value, here and below; a value of the wrong
        // type throws and ends in the catch.
        tokenSeconds = j.value("token_seconds", tokenSeconds);
        if (j.contains("password_hash")) {
            const std::string cost = j.at("password_hash").get<std::string>();
            if (cost == "interactive")
                hashCost = HashCost::Interactive;
            else if (cost == "low")
                hashCost = HashCost::Low;
            else
                return "password_hash must be \"interactive\" or \"low\"";
        }
        maxBodyBytes = j.value("max_body_bytes", maxBodyBytes);
        ratePerSecond = j.value("rate_per_second", ratePerSecond);
        rateBurst = j.value("rate_burst", rateBurst);
        signInPerSecond = j.value("sign_in_per_second", signInPerSecond);
        signInBurst = j.value("sign_in_burst", signInBurst);
        threads = j.value("threads", threads);
        dbConnections = j.value("db_connections", dbConnections);
        networkThreads = j.value("network_threads", networkThreads);
        maxConnections = j.value("max_connections", maxConnections);
        maxConnectionsPerAddress = j.value("max_connections_per_address", maxConnectionsPerAddress);
        requestMilliseconds = j.value("request_ms", requestMilliseconds);
        idleMilliseconds = j.value("idle_ms", idleMilliseconds);
        drainMilliseconds = j.value("drain_ms", drainMilliseconds);
        if (j.contains("trusted_proxies")) trustedProxies = j.at("trusted_proxies").get<std::vector<std::string>>();
        logRequests = j.value("log_requests", logRequests);
        db = j.value("db", db);
        bind = j.value("bind", bind);
        port = j.value("port", port);
    } catch (const nlohmann::json::exception&) {
        return "a value in " + path + " has the wrong type";
    }
    // These checks also cover values the file did not mention, because they look at the members
    // and not at the JSON.
    if (tokenSeconds <= 0) return "token_seconds must be positive";
    if (threads < 1 || dbConnections < 1 || networkThreads < 1)
        return "threads, network_threads and db_connections must be at least 1";
    if (maxConnections < 1 || maxConnectionsPerAddress < 1 || requestMilliseconds < 1 || idleMilliseconds < 1 ||
        drainMilliseconds < 1)
        return "the connection limits and times must be positive";
    return {};
}

std::string Config::Finish() {
    if (tokenKey.empty()) {
        // 32 random bytes become 64 hex characters, which passes the length check below. The key
        // differs on each run, so tokens signed with it stop verifying after a restart.
        tokenKey = RandomHex(32);
        tokenKeyGenerated = true;
    }
    // Refusing a short key here gives a message, where the Auth constructor would throw.
    if (tokenKey.size() < Auth::kMinKeyBytes) return "token_key must be at least 32 characters long";
    return {};
}

}  // namespace server
