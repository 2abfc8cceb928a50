#include "render/UiEffects.h"

#include "host/Adverts.h"
#include "host/Render.h"
#include "host/Runtime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_set>

namespace render {

namespace {

using host::UiFeedback;

constexpr float kPi = 3.14159265f;
constexpr float kCoinSeconds = 0.6f;  // one coin's way from start to the counter

bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The first figure's span [begin, end) and its thousands separator (0: none). A separator
// is a ',' or '.' with exactly three digits after it.
struct Span {
    // npos in begin means the text has no figure; callers test it before using end.
    size_t begin = std::string::npos, end = std::string::npos;
    char separator = 0;
};
// For "1,250 coins" the span is [0, 5) with ',' as separator. When a figure mixes separators, the
// last one met is kept.
Span FindFigure(const std::string& s) {
    Span span;
    size_t i = 0;
    while (i < s.size() && !Digit(s[i])) ++i;
    if (i == s.size()) return span;
    span.begin = i;
    while (i < s.size()) {
        if (Digit(s[i])) {
            ++i;
            continue;
        }
        // The bound on i + 3 comes first, so the digit tests stay inside the string. "1.5" ends at
        // the dot and reads as 1; "1,2500" also reads as 1, because four digits follow the comma.
        const bool group = (s[i] == ',' || s[i] == '.') && i + 3 < s.size() && Digit(s[i + 1]) && Digit(s[i + 2]) &&
                           Digit(s[i + 3]) && (i + 4 >= s.size() || !Digit(s[i + 4]));
        if (group) {
            span.separator = s[i];
            i += 4;
            continue;
        }
        break;
    }
    span.end = i;
    return span;
}

// Eases in and out: 0, 0.5 and 1 map to themselves, and the slope is flat at both ends.
float Smooth(float k) { return k * k * (3.0f - 2.0f * k); }

// Screen pixels per canvas unit of a widget's frame.
float ScaleOf(const host::UiFrame& frame) { return glm::length(glm::vec3(frame.toScreen[1])); }

}  // namespace

// The span starts at a digit, so a minus sign before it is not read: "-5" gives 5.
std::optional<long long> FigureIn(const std::string& text) {
    const Span span = FindFigure(text);
    if (span.begin == std::string::npos) return std::nullopt;
    long long v = 0;
    for (size_t i = span.begin; i < span.end; ++i)
        if (Digit(text[i])) {
            // Tested before the multiplication, so v never passes 15 digits. That fits long long
            // and is still exact as a double, which the rolling sums in Roll convert to.
            if (v > 99'999'999'999'999LL) return std::nullopt;  // not a figure a counter shows
            v = v * 10 + (text[i] - '0');
        }
    return v;
}

std::string RollText(const std::string& exact, long long shown) {
    const Span span = FindFigure(exact);
    if (span.begin == std::string::npos) return exact;
    const bool negative = shown < 0;
    std::string digits = std::to_string(negative ? -shown : shown);
    // Works from the right so the positions still to come stay valid: "1234567" becomes
    // "1234,567", then "1,234,567". The int cast lets short numbers start at or below zero and
    // skip the loop.
    if (span.separator)
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<size_t>(at), 1, span.separator);
    // Added after the grouping, or the sign would count as a digit and -100 would come out as
    // "-,100".
    if (negative) digits.insert(digits.begin(), '-');
    return exact.substr(0, span.begin) + digits + exact.substr(span.end);
}

FlyingCoin CoinInFlight(int i, int n, float age, glm::vec2 from, glm::vec2 to) {
    FlyingCoin c;
    // Spreads the starts so that the last coin, which needs kCoinSeconds itself, lands at
    // kFlightSeconds. A single coin starts at once, which also avoids dividing by zero.
    const float stagger = n > 1 ? (static_cast<float>(UiFeedback::kFlightSeconds) - kCoinSeconds) / static_cast<float>(n - 1) : 0.0f;
    const float k = (age - stagger * static_cast<float>(i)) / kCoinSeconds;
    // Neither flying nor landed: AddCoins does not draw a coin that is still waiting.
    if (k < 0.0f) {
        c.position = from;
        return c;
    }
    if (k >= 1.0f) {
        c.position = to;
        c.landed = true;
        return c;
    }
    c.flying = true;
    const float e = Smooth(k);
    const glm::vec2 way = to - from;
    const float length = glm::length(way);
    // a bow to one side or the other, a coin in three a wider one
    const glm::vec2 across = length > 1e-3f ? glm::vec2(-way.y, way.x) / length : glm::vec2(0.0f, 1.0f);
    // The sine is zero at both ends, so the curve still starts at `from` and ends at `to`. Over
    // 500 pixels the base bow is 110: coin 0 swings 110 to one side, coin 1 154 to the other, coin
    // 2 198 to the first side again.
    const float bow = std::sin(k * kPi) * std::min(length * 0.22f, 160.0f) * ((i % 2) ? 1.0f : -1.0f) *
                      (1.0f + 0.4f * static_cast<float>(i % 3));
    c.position = from + way * e + across * bow;
    // Grows from 0.75 to 1.15 halfway and shrinks to 0.65 on arrival.
    c.size = 0.75f + 0.45f * std::sin(k * kPi) - 0.1f * k;
    return c;
}

// Landing depends on time alone, so empty positions will do. The share climbs in steps of 1/n, and
// a flight without coins counts as finished.
float LandedShare(float age, int n) {
    if (n <= 0) return 1.0f;
    int landed = 0;
    for (int i = 0; i < n; ++i) landed += CoinInFlight(i, n, age, {}, {}).landed ? 1 : 0;
    return static_cast<float>(landed) / static_cast<float>(n);
}

// A cubic ease-out: at half the time the tally has already covered 0.875 of the way. Ages outside
// the range are held at 0 or 1.
float TallyShare(float age) {
    const float k = std::clamp(age / static_cast<float>(UiFeedback::kTallySeconds), 0.0f, 1.0f);
    return 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k);
}

glm::vec2 UiEffects::FlightStart(const UiFeedback::Flight& flight, glm::vec2 screen) {
    if (const host::GameObject* from = flight.from.get(); from && from->activeInHierarchy())
        return host::UiSystem::FrameOf(*from, screen).ScreenBounds().center();
    return screen * 0.5f;  // the run's coins come from the middle of the screen
}

// No value makes AddCoins draw nothing. Roll does not ask for this place, so the counter's figure
// rolls all the same.
std::optional<glm::vec2> UiEffects::FlightEnd(const UiFeedback::Flight& flight, glm::vec2 screen) {
    const host::GameObject* to = flight.to.get();
    if (!to || !to->activeInHierarchy()) return std::nullopt;
    return host::UiSystem::FrameOf(*to, screen).ScreenBounds().center();
}

// The item keeps a pointer to the image just added. images_ is a deque because adding at its end
// leaves earlier elements where they are; a vector could move them and break the items already
// listed.
void UiEffects::Add(std::vector<host::UiDrawItem>& items, const char* sprite, glm::vec2 centre, float side,
                    glm::vec4 colour, float scale) {
    if (side <= 0.5f || colour.a <= 0.0f) return;
    host::Image& image = images_.emplace_back();
    image.sprite = sprite;
    image.preserveAspect = true;
    host::UiDrawItem item;
    item.graphic = &image;
    item.image = &image;
    item.frame.rect = {centre - glm::vec2(side * 0.5f), centre + glm::vec2(side * 0.5f)};
    item.scale = scale;
    item.color = colour;
    items.push_back(item);
}

void UiEffects::AddSparkles(const UiFeedback::Burst& burst, float age, glm::vec2 screen,
                            std::vector<host::UiDrawItem>& items) {
    const host::GameObject* g = burst.item.get();
    if (!g || !g->activeInHierarchy()) return;
    // For an object in the world there is no canvas scale, so sizes are taken relative to a screen
    // 720 high: 1080 gives 1.5.
    float scale = screen.y / 720.0f;
    glm::vec2 centre;
    float radius;
    if (g->GetComponent<host::RectTransform>()) {
        const host::UiFrame frame = host::UiSystem::FrameOf(*g, screen);
        scale = ScaleOf(frame);
        const host::UiRect r = frame.ScreenBounds();
        centre = r.center();
        // The lower limit of 80 canvas units keeps the burst visible round a small widget.
        radius = std::max(0.6f * std::max(r.width(), r.height()), 80.0f * scale);
    } else {
        const host::Camera* cam = host::Camera::main();
        if (!cam) return;
        const glm::vec3 p = cam->WorldToScreenPoint(g->transform().position() + burst.lift, screen);
        if (p.z <= cam->nearClipPlane) return;
        centre = glm::vec2(p);
        radius = 0.22f * screen.y;
    }
    const glm::vec4 gold(1.0f, 0.84f, 0.3f, 1.0f), white(1.0f, 0.97f, 0.86f, 1.0f);
    constexpr int kSparks = 16;
    if (burst.still) {
        // less motion: the stars stand round the item and fade
        const float fade = 1.0f - age / 0.4f;
        if (fade <= 0.0f) return;
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * kPi / 4.0f + 0.4f;
            Add(items, "star", centre + glm::vec2(std::cos(a), std::sin(a)) * radius * 0.85f, 30.0f * scale,
                glm::vec4(glm::vec3(gold), fade), scale);
        }
        return;
    }
    const float t = std::clamp(age / static_cast<float>(UiFeedback::kBurstSeconds), 0.0f, 1.0f);
    // The spread slows as it goes: at half the time it is at 0.75 of its reach.
    const float out = 1.0f - (1.0f - t) * (1.0f - t);
    Add(items, "ring", centre, radius * 2.0f * (0.4f + 0.9f * out), glm::vec4(glm::vec3(gold), 0.8f * (1.0f - t)),
        scale);
    for (int k = 0; k < kSparks; ++k) {
        const float a = static_cast<float>(k) * 2.39996f + 0.3f;  // the golden angle: evenly spread
        // Derived from the index instead of a random number, so a spark keeps its speed from frame
        // to frame with nothing stored.
        const float speed = 0.7f + 0.45f * std::fmod(static_cast<float>(k) * 0.618f, 1.0f);
        const float r = radius * (0.3f + 1.1f * speed * out);
        const float twinkle = 0.75f + 0.25f * std::sin(age * 30.0f + static_cast<float>(k));
        const bool star = k % 2 == 0;
        const float side = (star ? 36.0f : 15.0f) * scale * (1.0f - 0.5f * t);
        const glm::vec4 colour = star ? gold : white;
        Add(items, star ? "star" : "circle", centre + glm::vec2(std::cos(a), std::sin(a)) * r, side,
            glm::vec4(glm::vec3(colour), (1.0f - t * t) * twinkle), scale);
    }
}

void UiEffects::AddCoins(const UiFeedback::Flight& flight, float age, glm::vec2 screen,
                         std::vector<host::UiDrawItem>& items) {
    const std::optional<glm::vec2> to = FlightEnd(flight, screen);
    if (!to) return;
    const glm::vec2 from = FlightStart(flight, screen);
    // FlightEnd gave a place, so flight.to is known to be set here.
    const float scale = ScaleOf(host::UiSystem::FrameOf(*flight.to.get(), screen));
    for (int i = 0; i < kFlightCoins; ++i) {
        const FlyingCoin c = CoinInFlight(i, kFlightCoins, age, from, *to);
        if (c.flying) Add(items, "coin", c.position, 36.0f * scale * c.size, glm::vec4(1.0f), scale);
    }
    // the counter's coin flashes while they land
    if (age >= kCoinSeconds && age <= static_cast<float>(UiFeedback::kFlightSeconds) + 0.15f)
        Add(items, "circle", *to, 44.0f * scale * (1.0f + 0.15f * std::sin(age * 40.0f)),
            glm::vec4(1.0f, 0.9f, 0.45f, 0.35f), scale);
}

void UiEffects::Roll(host::Runtime& rt, const std::vector<host::UiDrawItem>& drawn) {
    const UiFeedback& feedback = rt.ui().feedback;
    const double now = rt.time();
    // counters: their figure follows the coins landing
    for (const UiFeedback::Flight& f : feedback.flights()) {
        const host::Text* counter = f.counter.get();
        if (!counter || f.still) continue;
        const float age = static_cast<float>(now - f.start - UiFeedback::kFlightDelay);
        // Past the last landing no entry is written, and Shown falls back to the counter's own
        // text.
        if (age >= static_cast<float>(UiFeedback::kFlightSeconds)) continue;
        if (FigureIn(counter->text) != f.after) continue;  // it has changed since: its own text
        // Before the flight starts the age is negative; holding it at 0 shows the old figure
        // during the delay too. From 100 to 180 with 4 of 8 coins landed the counter reads 140.
        const float share = LandedShare(std::max(age, 0.0f));
        const long long value = f.before + std::llround(static_cast<double>(f.after - f.before) * share);
        shown_[counter] = RollText(counter->text, value);
    }
    // tallies: from 0 (or the figure they showed) up to their own, once they are drawn
    std::unordered_set<const host::Text*> onScreen;
    for (const host::UiDrawItem& item : drawn)
        if (item.text) onScreen.insert(item.text);
    const size_t held = rt.ui().heldCount();
    // Only a rise in the number held counts, so a finger kept down does not skip later tallies.
    // The count is stored before the early return below, which keeps it current during an advert.
    const bool pressed = held > heldBefore_ || rt.input.AnyKeyDown();
    heldBefore_ = held;
    // The map is keyed by address, and a new label could get the address of one that is gone, so
    // entries with an empty reference go first.
    std::erase_if(counts_, [](const auto& entry) { return !entry.second.label; });
    if (rt.adverts().FullScreenShown()) {
        // a card under a full-screen advert is not seen: its count waits, and starts after
        for (auto& [label, c] : counts_) c.start += rt.frameDeltaTime();
        return;
    }
    for (const UiFeedback::Tally& t : feedback.tallies()) {
        const host::Text* label = t.label.get();
        // A tally starts when its label is first drawn, not when it was asked for.
        if (!label || !onScreen.count(label)) continue;
        Count& c = counts_[label];
        if (!c.label || c.target != label->text) {
            const bool fresh = !c.label;
            c.label = t.label;
            // A label met for the first time counts from 0. If its text changes midway, say from
            // 300 to 500 while 150 shows, it goes on from 150.
            c.from = fresh ? 0 : c.shown;
            c.target = label->text;
            c.start = now;
            // A text without a figure is done at once, which is what makes the dereferences of
            // FigureIn below valid.
            c.done = t.still || !FigureIn(label->text);
        } else if (pressed) {
            c.done = true;
        }
        if (c.done) continue;
        const float share = TallyShare(static_cast<float>(now - c.start));
        if (share >= 1.0f) {
            c.done = true;
            c.shown = *FigureIn(c.target);
            continue;
        }
        const long long target = *FigureIn(c.target);
        c.shown = c.from + std::llround(static_cast<double>(target - c.from) * share);
        shown_[label] = RollText(c.target, c.shown);
    }
    // A count ended by a press, or never run, takes its full figure here, so a later change of
    // text counts on from that and not from a half-way number.
    for (auto& [label, c] : counts_)
        if (c.done)
            if (auto f = FigureIn(c.target)) c.shown = *f;
}

void UiEffects::Collect(host::Runtime& rt, glm::vec2 screen, std::vector<host::UiDrawItem>& items) {
    images_.clear();
    shown_.clear();
    const UiFeedback& feedback = rt.ui().feedback;
    const double now = rt.time();
    // Runs before the effects are appended, and reads `items` to learn which labels are drawn this
    // frame.
    Roll(rt, items);
    for (const UiFeedback::Burst& b : feedback.bursts()) {
        const float age = static_cast<float>(now - b.start);
        if (age >= 0.0f && age <= static_cast<float>(UiFeedback::kBurstSeconds)) AddSparkles(b, age, screen, items);
    }
    for (const UiFeedback::Flight& f : feedback.flights()) {
        // The same test as in Roll: once the counter's text has moved on, its coins stop together
        // with its rolling figure.
        if (f.still || !f.counter || FigureIn(f.counter->text) != f.after) continue;
        const float age = static_cast<float>(now - f.start - UiFeedback::kFlightDelay);
        if (age >= 0.0f && age <= static_cast<float>(UiFeedback::kFlightSeconds) + 0.15f) AddCoins(f, age, screen, items);
    }
}

// The reference points into shown_ or the label itself; do not keep it past the next Collect or a
// change of the label's text.
const std::string& UiEffects::Shown(const host::Text& label) const {
    auto it = shown_.find(&label);
    return it != shown_.end() ? it->second : label.text;
}

}  // namespace render
