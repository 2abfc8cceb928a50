#pragma once
// Work handed over to the main thread: any thread posts, the frame loop runs it at the start
// of the next frame. The one way the callbacks of outside services (adverts, game services)
// reach the game.
#include <functional>
#include <mutex>
#include <vector>

namespace host {

class MainThreadQueue {
public:
    void Post(std::function<void()> fn);
    // Runs what was posted before this call, in order; what those post waits for the next
    // drain. Returns how many ran.
    size_t Drain();
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> items_;
};

}  // namespace host
