#pragma once
// Multicast event: listeners added and removed by identity; a raise calls the listeners
// present at the moment of raising, in order, leaving out any that a listener called
// before it removed (its owner may be gone: a listener that loads another scene destroys
// the objects listening after it); one added again under its key is called in its new
// form. A listener may remove itself safely.
#include <cstdint>
#include <memory>
#include <functional>
#include <utility>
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
        std::vector<std::pair<Key, std::weak_ptr<Handler>>> snapshot;
        snapshot.reserve(listeners_.size());
        for (auto& e : listeners_) snapshot.emplace_back(e.key, e.handler);
        for (auto& [key, handler] : snapshot) {
            std::shared_ptr<Handler> h = handler.lock();  // held while it runs
            if (!h)  // removed, or added again under its key during the raise
                for (auto& e : listeners_)
                    if (e.key == key) h = e.handler;
            if (h) (*h)(args...);
        }
    }

private:
    struct Entry {
        Key key;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> listeners_;
};

}  // namespace host
