#pragma once
// Answers the end-of-run offers for a run nobody plays by hand (the autopilot, tests),
// through the panels' own buttons as a player would, after a moment to read each panel:
//   accept   watch the advert for the revive and for the double coins; rate now
//   decline  no revive, no double coins; "later" on the rate request
//   never    as decline, but "never" on the rate request
// An advert card on screen is left to finish; in a window its close button is pressed
// once it can be.
#include "host/Runtime.h"

#include <optional>
#include <string>

namespace app {

enum class OfferAnswer { Accept, Decline, Never };
std::optional<OfferAnswer> ParseOfferAnswer(const std::string& text);

class OfferAnswers {
public:
    static constexpr double kReadingTime = 0.8;  // seconds a panel is read before its button
    static constexpr double kRetryTime = 2.0;    // a "watch" that showed nothing is pressed again

    OfferAnswers(host::Runtime& rt, OfferAnswer answer) : rt_(rt), answer_(answer) {}
    // Before each frame.
    void Tick();
    // No offer panel and no advert card is open.
    static bool Settled(host::Runtime& rt);

private:
    host::Runtime& rt_;
    OfferAnswer answer_;
    std::string seen_;       // the panel being read
    double seenAt_ = 0.0;
    double pressedAt_ = -1.0;
};

}  // namespace app
