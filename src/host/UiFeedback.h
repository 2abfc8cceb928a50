#pragma once
// Short effects the game asks the screen to show over its widgets: sparkles on a bought
// item, coins flying into the coin counter when its figure rises, a figure on a card
// counting up to itself. The game writes them here and only drawing reads them (the
// labels keep their exact texts; the drawing shows a rolling figure in their place), so a
// window run and a headless run play the same game. One per runtime (`UiSystem::feedback`),
// kept across scene changes: a counter that shows more than it showed in the scene before
// (the run's coins and prizes, back in the garage) has its coins fly in too.
#include "host/Object.h"
#include "host/UiText.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace host {

class UiFeedback {
public:
    // sparkles round an item (a widget, or an object of the world seen through the main
    // camera, `lift` above its origin)
    struct Burst {
        Ref<GameObject> item;
        glm::vec3 lift{0.0f};
        double start = 0.0;
        bool still = false;  // less motion: a short glow that does not move
    };
    // coins from `from` (none: the middle of the screen) to `to`, while `counter` rolls
    // from `before` up to `after`
    struct Flight {
        Ref<GameObject> from;
        Ref<GameObject> to;
        Ref<Text> counter;
        long long before = 0, after = 0;
        double start = 0.0;
        bool still = false;  // less motion: no coins, the figure at once
    };
    // a label whose figure counts up from 0 each time it is shown with a new figure
    struct Tally {
        Ref<Text> label;
        bool still = false;
    };

    static constexpr double kBurstSeconds = 0.8;
    static constexpr double kFlightDelay = 0.3;    // after the post (a new scene's fade first)
    static constexpr double kFlightSeconds = 1.0;  // the last coin lands then
    static constexpr double kTallySeconds = 1.0;
    static constexpr size_t kMaxKept = 16;  // nothing reads them headless: old ones go

    void Celebrate(GameObject* item, bool still, glm::vec3 lift = glm::vec3(0.0f));
    // The next rise of the coin counter flies from this widget (once).
    void CoinsFrom(GameObject* source);
    // The coin counter `counter` now says `balance`; `icon` is where the coins land. A
    // figure higher than the one it said last (in this scene or an earlier one) flies in.
    void CounterShows(Text* counter, GameObject* icon, long long balance, bool still);
    // The label's figure counts up whenever it is drawn with a figure it has not shown.
    void AddTally(Text* label, bool still);

    const std::vector<Burst>& bursts() const { return bursts_; }
    const std::vector<Flight>& flights() const { return flights_; }
    const std::vector<Tally>& tallies() const { return tallies_; }

private:
    void Prune();
    std::vector<Burst> bursts_;
    std::vector<Flight> flights_;
    std::vector<Tally> tallies_;
    std::optional<long long> lastBalance_;
    Ref<GameObject> source_;
};

}  // namespace host
