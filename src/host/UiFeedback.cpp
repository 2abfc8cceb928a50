/*
 * Keeps lists of running effects, stamped with the runtime's clock, for drawing to read. The calls
 * that post an effect prune first, so finished entries leave without a per-frame update. CoinsFrom
 * posts nothing: it sets a source that the next CounterShows uses up, whether or not the balance
 * rose.
 */
#include "host/UiFeedback.h"

#include "host/Runtime.h"

#include <algorithm>

namespace host {

namespace {
double Now() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->time() : 0.0;
}
}  // namespace

void UiFeedback::Prune() {
    const double now = Now();
    std::erase_if(bursts_, [&](const Burst& b) { return !b.item || now - b.start > kBurstSeconds; });
    std::erase_if(flights_, [&](const Flight& f) {
        return !f.counter || now - f.start > kFlightDelay + kFlightSeconds + 0.5;
    });
    std::erase_if(tallies_, [](const Tally& t) { return !t.label; });
    // New entries go in at the back, so the cut at the front drops the oldest: of 18, the first 2
    // go.
    if (bursts_.size() > kMaxKept) bursts_.erase(bursts_.begin(), bursts_.end() - kMaxKept);
    if (flights_.size() > kMaxKept) flights_.erase(flights_.begin(), flights_.end() - kMaxKept);
    if (tallies_.size() > kMaxKept) tallies_.erase(tallies_.begin(), tallies_.end() - kMaxKept);
}

void UiFeedback::Celebrate(GameObject* item, bool still, glm::vec3 lift) {
    Prune();
    if (item) bursts_.push_back({Ref<GameObject>(item), lift, Now(), still});
}

void UiFeedback::CoinsFrom(GameObject* source) { source_ = source; }

void UiFeedback::CounterShows(Text* counter, GameObject* icon, long long balance, bool still) {
    Prune();
    // The first balance ever told has nothing to compare with, so it starts no flight.
    if (counter && lastBalance_ && balance > *lastBalance_) {
        // a rise while coins still fly in starts from the figure they were bringing
        flights_.push_back({source_, Ref<GameObject>(icon ? icon : counter->gameObject()), Ref<Text>(counter),
                            *lastBalance_, balance, Now(), still});
    }
    // Falls are stored too: after 100, 80, 90 the flight rolls from 80 to 90.
    lastBalance_ = balance;
    source_.reset();
}

void UiFeedback::AddTally(Text* label, bool still) {
    Prune();
    if (!label) return;
    for (Tally& t : tallies_)
        if (t.label.get() == label) {
            t.still = still;
            return;
        }
    tallies_.push_back({Ref<Text>(label), still});
}

}  // namespace host
