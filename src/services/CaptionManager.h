#pragma once
// Captions of the sounds that carry information, for players who cannot hear them: kids
// waiting and pleased, a close overtake, a crash, the fuel running low, the rush clock's
// last seconds and an advert's reward. Each shows as a short line with an icon for a few
// seconds, at most three at once, while "Captions" is on. It only listens and shows.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>
#include <vector>

class CaptionManager : public host::Behaviour<CaptionManager> {
public:
    static constexpr float kShowSeconds = 2.5f;
    static constexpr float kFuelLow = 0.25f;    // of a full tank
    static constexpr float kClockLast = 10.0f;  // seconds left on the rush clock

    struct Line {
        host::Ref<host::GameObject> root;
        host::Ref<host::Image> icon;
        host::Ref<host::Text> text;
    };
    std::vector<Line> lines;  // the caption slots, top first

    // Shows a caption now (when captions are on): the text in the current language.
    void Show(const std::string& icon, const char* english, const char* indonesian);
    // The captions on screen, top first.
    std::vector<std::string> Shown() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Caption {
        std::string icon, en, id;
        double until = 0.0;
    };
    void Layout();

    std::vector<Caption> shown_;
    float lastHealth_ = -1.0f;
    bool fuelWarned_ = false;
    bool clockWarned_ = false;
};
