#pragma once
// The service's settings: the command line, and a JSON configuration file for what an
// operator sets once (the token key above all, which is read from there and never logged).
#include "Auth.h"

#include <cstdint>
#include <string>
#include <vector>

namespace server {

struct Config {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string db = "parapap-server.db";
    // Key material for the sign-in tokens: every instance that shares a database needs the
    // same key. Without one, a random key lives as long as the process.
    std::string tokenKey;
    bool tokenKeyGenerated = false;
    int64_t tokenSeconds = 30 * 24 * 3600;
    HashCost hashCost = HashCost::Interactive;
    size_t maxBodyBytes = 64 * 1024;
    // Requests per second and burst per client address; 0 turns the limit off.
    double ratePerSecond = 50;
    double rateBurst = 100;
    // The sign-in and register endpoints have a tighter limit of their own.
    double signInPerSecond = 1;
    double signInBurst = 10;
    // Worker threads for the handlers (the database work); network threads for the
    // connections themselves.
    int threads = 64;
    int networkThreads = 2;
    size_t maxConnections = 10000;
    size_t maxConnectionsPerAddress = 256;
    // The whole of a request must arrive within this time; a kept-alive connection with
    // no request is closed after the idle time.
    int64_t requestMilliseconds = 10000;
    int64_t idleMilliseconds = 5000;
    // SIGTERM: requests in flight are answered for at most this long.
    int64_t drainMilliseconds = 10000;
    // Load balancers in front of the service: from these addresses only, the client's
    // address is taken from X-Forwarded-For.
    std::vector<std::string> trustedProxies;
    int dbConnections = 8;
    bool logRequests = true;

    // Reads the JSON file `path` into this configuration. Keys: "token_key",
    // "token_seconds", "password_hash" ("interactive" or "low"), "max_body_bytes",
    // "rate_per_second", "rate_burst", "sign_in_per_second", "sign_in_burst", "threads",
    // "db_connections", "network_threads", "max_connections", "max_connections_per_address",
    // "request_ms", "idle_ms", "drain_ms", "trusted_proxies", "log_requests", "db", "bind", "port".
    // Empty on success,
    // otherwise what is wrong (the key's value is never part of the message).
    std::string LoadFile(const std::string& path);
    // The key, made when none was configured; empty on success.
    std::string Finish();
};

}  // namespace server
