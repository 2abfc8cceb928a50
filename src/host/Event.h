#pragma once
// Multicast event: listeners added and removed by identity; a raise calls the listeners
// present at the moment of raising (even one removed during the raise), so a listener may
// remove itself safely.
#include <cstdint>
#include <memory>
#include <functional>
#include <vector>

namespace host {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    // Identity of a listener: the owner's address plus a slot number, so one object can
    // listen with several handlers.
    struct Key {
        const void* owner = nullptr;
        int slot = 0;
        bool operator==(const Key&) const = default;
    };

    void Add(const void* owner, Handler h, int slot = 0) {
        Remove(owner, slot);
        listeners_.push_back({Key{owner, slot}, std::make_shared<Handler>(std::move(h))});
    }
    void Remove(const void* owner, int slot = 0) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->key == Key{owner, slot}) {
                listeners_.erase(it);
                return;
            }
    }
    void RemoveAll(const void* owner) {
        std::erase_if(listeners_, [&](const Entry& e) {
            return e.key.owner == owner;
        });
    }
    void Clear() {
        listeners_.clear();
    }
    bool HasListeners() const { return !listeners_.empty(); }
    size_t Count() const { return listeners_.size(); }

    void Raise(Args... args) const {
        if (listeners_.empty()) return;
        std::vector<std::shared_ptr<Handler>> snapshot;
        snapshot.reserve(listeners_.size());
        for (auto& e : listeners_) snapshot.push_back(e.handler);
        for (auto& h : snapshot) (*h)(args...);
    }

private:
    struct Entry {
        Key key;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> listeners_;
};

}  // namespace host
