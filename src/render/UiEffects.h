#pragma once
// The feedback the game asks for (host::UiFeedback) as the screen shows it: sparkles round
// a bought item, coins flying from where they come from to the coin counter's place in the
// window as laid out now, the counter's figure rolling up as they land, and a card's
// figure counting up to itself, skipped by a press. No GL here: the UI renderer draws the
// items listed with the rest of the screen and draws a label's text through Shown().
#include "host/Ui.h"
#include "host/UiFeedback.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace render {

// The first figure of a text, its thousands separators skipped ("1,250 coins": 1250).
std::optional<long long> FigureIn(const std::string& text);
// `exact` with its first figure written as `shown` the way it is written there (with its
// thousands separator, if it has one). A text without a figure stays as it is.
std::string RollText(const std::string& exact, long long shown);

// Coin `i` of `n` at `age` seconds into its flight from `from` to `to` (screen pixels).
struct FlyingCoin {
    glm::vec2 position{0.0f};
    float size = 1.0f;   // share of its full size
    bool flying = false;  // on its way (not yet off, not yet landed)
    bool landed = false;
};
inline constexpr int kFlightCoins = 8;
FlyingCoin CoinInFlight(int i, int n, float age, glm::vec2 from, glm::vec2 to);
// The share of a flight's coins landed at `age` (0 before the first, 1 once the last has).
float LandedShare(float age, int n = kFlightCoins);
// How far a tally has counted at `age` seconds: 0 to 1, easing out.
float TallyShare(float age);

class UiEffects {
public:
    // Adds this frame's sparkles and coins to `items` (drawn over the widgets listed
    // before) and works out what the rolling counters and the tallies show this frame.
    void Collect(host::Runtime& rt, glm::vec2 screen, std::vector<host::UiDrawItem>& items);
    // The text to draw for a label: its own, or the figure it has rolled up to.
    const std::string& Shown(const host::Text& label) const;

    // Where a flight's coins start and land on a screen of this size (the counter's icon
    // as laid out for the window's shape); none when the counter is gone.
    static glm::vec2 FlightStart(const host::UiFeedback::Flight& flight, glm::vec2 screen);
    static std::optional<glm::vec2> FlightEnd(const host::UiFeedback::Flight& flight, glm::vec2 screen);

private:
    void AddSparkles(const host::UiFeedback::Burst& burst, float age, glm::vec2 screen,
                     std::vector<host::UiDrawItem>& items);
    void AddCoins(const host::UiFeedback::Flight& flight, float age, glm::vec2 screen,
                  std::vector<host::UiDrawItem>& items);
    void Roll(host::Runtime& rt, const std::vector<host::UiDrawItem>& drawn);
    void Add(std::vector<host::UiDrawItem>& items, const char* sprite, glm::vec2 centre, float side, glm::vec4 colour,
             float scale);

    std::deque<host::Image> images_;  // the effects' pictures of this frame
    std::unordered_map<const host::Text*, std::string> shown_;
    struct Count {
        host::Ref<host::Text> label;
        std::string target;  // the label's text it counts to
        long long from = 0, shown = 0;
        double start = 0.0;
        bool done = false;
    };
    std::unordered_map<const host::Text*, Count> counts_;
    size_t heldBefore_ = 0;
};

}  // namespace render
