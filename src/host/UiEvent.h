#pragma once
// The event of a widget (a button's click, an event trigger's entry).
#include "host/Object.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace host {

// A widget event with two listener lists:
// - wired listeners, set up by scene builders (like connections made in a scene editor):
//   they survive RemoveAllListeners, and a copy of the widget keeps them, pointed at the
//   copy of their target when the target lies inside the copied tree;
// - run-time listeners, added by components while the game runs: RemoveAllListeners
//   removes exactly these, and a copy of the widget starts without them.
// Invoke calls the wired listeners, then the run-time ones, as they were at the moment of
// invoking (a listener may remove itself or others safely).
template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;

    UiEvent() = default;
    // A copy made while a tree is being copied (Instantiate) leaves the run-time listeners
    // behind; any other copy keeps both lists.
    UiEvent(const UiEvent& other) : wired_(other.wired_) {
        if (!detail::CloneContext::Current()) runtime_ = other.runtime_;
    }
    UiEvent& operator=(const UiEvent& other) {
        if (this == &other) return *this;
        wired_ = other.wired_;
        runtime_.clear();
        if (!detail::CloneContext::Current()) runtime_ = other.runtime_;
        return *this;
    }
    UiEvent(UiEvent&&) noexcept = default;
    UiEvent& operator=(UiEvent&&) noexcept = default;

    // ---- wired by scene builders
    void AddPersistentListener(Handler fn) { wired_.push_back({Ref<Object>(), std::make_shared<Handler>(std::move(fn)), {}}); }
    // Calls fn(target, args...) while the target lives (fn may be a lambda taking T& or a
    // member function of T); in a copied tree the copy calls the copy of its target.
    template <class T, class F>
    void AddPersistentListener(T* target, F fn) {
        wired_.push_back({Ref<Object>(static_cast<Object*>(target)), nullptr,
                          std::make_shared<TargetHandler>([f = std::move(fn)](Object& o, Args... a) {
                              std::invoke(f, static_cast<T&>(o), a...);
                          })});
    }
    // A wired call with a fixed argument, e.g. a mode button calling SetMode(2).
    template <class T, class F, class V>
        requires(sizeof...(Args) == 0)
    void AddPersistentListener(T* target, F method, V value) {
        AddPersistentListener(target, [method, value](T& t) { std::invoke(method, t, value); });
    }
    size_t GetPersistentEventCount() const { return wired_.size(); }

    // ---- added at run time
    // An anonymous listener: removed only by RemoveAllListeners.
    void AddListener(Handler fn) { runtime_.push_back({Key{nullptr, 0}, std::make_shared<Handler>(std::move(fn))}); }
    // A listener with an identity (owner, slot); adding the same identity again replaces it.
    void AddListener(const void* owner, Handler fn, int slot = 0) {
        RemoveListener(owner, slot);
        runtime_.push_back({Key{owner, slot}, std::make_shared<Handler>(std::move(fn))});
    }
    void RemoveListener(const void* owner, int slot = 0) {
        if (!owner) return;
        std::erase_if(runtime_, [&](const Entry& e) { return e.key.owner == owner && e.key.slot == slot; });
    }
    void RemoveListeners(const void* owner) {
        if (!owner) return;
        std::erase_if(runtime_, [&](const Entry& e) { return e.key.owner == owner; });
    }
    // Removes every run-time listener; wired listeners stay.
    void RemoveAllListeners() { runtime_.clear(); }
    size_t listenerCount() const { return runtime_.size(); }
    bool HasListeners() const { return !wired_.empty() || !runtime_.empty(); }

    void Invoke(Args... args) const {
        if (wired_.empty() && runtime_.empty()) return;
        // A listener may change the lists or destroy the widget: only these copies are used
        // from here on.
        std::vector<Wired> wired = wired_;
        std::vector<std::shared_ptr<Handler>> runtime;
        runtime.reserve(runtime_.size());
        for (auto& r : runtime_) runtime.push_back(r.handler);
        for (auto& w : wired) {
            if (w.plain)
                (*w.plain)(args...);
            else if (Object* t = w.target.get())
                (*w.withTarget)(*t, args...);
        }
        for (auto& h : runtime) (*h)(args...);
    }

private:
    using TargetHandler = std::function<void(Object&, Args...)>;
    struct Wired {
        Ref<Object> target;
        std::shared_ptr<Handler> plain;             // no target
        std::shared_ptr<TargetHandler> withTarget;  // called on the live target
    };
    struct Key {
        const void* owner;
        int slot;
    };
    struct Entry {
        Key key;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Wired> wired_;
    std::vector<Entry> runtime_;
};

}  // namespace host
