/*
 * Chooses the backend from the target's prefix, adapts placeholders and lends out connections.
 * Take blocks until one is idle, and the lease's destructor hands it back through Return.
 */
#include "Db.h"

namespace server {

DbTarget DbTarget::Parse(const std::string& text) {
    if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) return {Backend::Postgres, text};
    return {Backend::Sqlite, text};
}

// "a = ? AND b = ?" becomes "a = $1 AND b = $2".
std::string NumberPlaceholders(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

Pool::Pool(std::vector<std::unique_ptr<Connection>> connections) : idle_(std::move(connections)) {}

Pool::Lease Pool::Take() {
    std::unique_lock lock(mutex_);
    free_.wait(lock, [this] { return !idle_.empty(); });
    auto c = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(c));
}

void Pool::Return(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
    }
    // One returned connection can serve one waiter, so only one is woken.
    free_.notify_one();
}

}  // namespace server
