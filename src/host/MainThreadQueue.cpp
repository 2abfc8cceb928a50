/*
 * Collects functions under a mutex and runs them in batches on the thread that calls Drain.
 */
#include "host/MainThreadQueue.h"

namespace host {

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(fn));
}

size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping frees the lock before anything runs, so a function may itself Post without
        // deadlock.
        due.swap(items_);
    }
    for (auto& fn : due) fn();
    return due.size();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.empty();
}

}  // namespace host
