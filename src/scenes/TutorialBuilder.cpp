#include "scenes/TutorialBuilder.h"

#include "driving/DeviceHint.h"
#include "driving/PlayerController.h"
#include "driving/RunControls.h"
#include "driving/UIManager.h"
#include "host/PrefStore.h"
#include "host/Ui.h"
#include "progress/UIDashBoard.h"
#include "scenes/Look.h"
#include "scenes/RunScene.h"
#include "scenes/WidgetKit.h"
#include "services/LocalizedText.h"
#include "world/TutorialManager.h"

#include <initializer_list>
#include <string>

using host::GameObject;
using host::Runtime;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

namespace {


constexpr glm::vec2 kCardSize{600.0f, 180.0f};   // a hint
constexpr glm::vec2 kPopupSize{640.0f, 260.0f};  // a lesson with its button
constexpr glm::vec2 kHornCardSize{620.0f, 176.0f};
constexpr glm::vec2 kButtonSize{190.0f, 62.0f};
constexpr float kIconCell = 104.0f;

class LessonBuilder {
public:
    LessonBuilder(Runtime& rt, GameObject* hud) : rt_(rt), hud_(hud) {}

    GameObject* Rect(const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                     glm::vec2 pivot = glm::vec2(0.5f)) {
        return UiRect(rt_, name, parent, anchor, pos, size, pivot);
    }

    // An image that lets presses through unless `takesPresses`.
    static host::Image* Picture(GameObject* g, const std::string& sprite, glm::vec4 colour, bool takesPresses = false) {
        host::Image* i = UiImage(g, sprite, colour);
        i->raycastTarget = takesPresses;
        return i;
    }

    // A lesson card: a dark rounded panel with a coloured rim. It takes presses, so a
    // finger on the card never reaches the controls beneath it.
    GameObject* Card(const std::string& name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, glm::vec4 accent,
                     GameObject* parent = nullptr) {
        GameObject* card = Rect(name, parent ? parent : hud_, anchor, pos, size);
        Picture(card, "panel", kLessonCard, true);
        GameObject* rim = Rect(name + "Rim", card, glm::vec2(0.5f), glm::vec2(0.0f), size);
        Picture(rim, "panel-border", accent);
        return card;
    }

    // Icon, title and text of a lesson, filling `parent`; `bottom` is the room kept free under
    // the text (for the card's button).
    GameObject* Content(const std::string& name, GameObject* parent, glm::vec2 size, const std::string& icon,
                        glm::vec4 accent, const Words& title, const Words& body, float bottom = 0.0f) {
        GameObject* g = Rect(name, parent, glm::vec2(0.5f), glm::vec2(0.0f), size);
        GameObject* disc = Rect(name + "Icon", g, glm::vec2(0.0f, 0.5f), glm::vec2(24.0f + kIconCell * 0.5f, 0.0f),
                                glm::vec2(kIconCell));
        Picture(disc, "circle", accent);
        Picture(Rect(name + "IconPicture", disc, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(kIconCell * 0.62f)),
                icon, kLessonInk);
        const float left = 24.0f + kIconCell + 22.0f;
        const float width = size.x - left - 24.0f;
        GameObject* head = Rect(name + "Title", g, glm::vec2(0.0f, 1.0f), glm::vec2(left, -22.0f),
                                glm::vec2(width, 44.0f), glm::vec2(0.0f, 1.0f));
        UiText(head, title, 32, host::TextAnchor::MiddleLeft, true, accent);
        GameObject* text = Rect(name + "Text", g, glm::vec2(0.0f, 1.0f), glm::vec2(left, -70.0f),
                                glm::vec2(width, size.y - 88.0f - bottom), glm::vec2(0.0f, 1.0f));
        UiText(text, body, 22, host::TextAnchor::UpperLeft, false, kLessonBody);
        return g;
    }

    // The button that closes a lesson, at the bottom right of its card.
    host::Button* CloseButton(const std::string& name, GameObject* card, glm::vec4 accent) {
        GameObject* g = Rect(name, card, glm::vec2(1.0f, 0.0f), glm::vec2(-22.0f - kButtonSize.x * 0.5f, 22.0f + kButtonSize.y * 0.5f),
                             kButtonSize);
        Picture(g, "pill", accent, true);
        UiText(Rect(name + "Label", g, glm::vec2(0.5f), glm::vec2(0.0f), kButtonSize), Words{"GOT IT", "SIAP!"}, 28,
               host::TextAnchor::MiddleCenter, true, kLessonInk);
        return g->AddComponent<host::Button>();
    }

    // A pointer from a card to what the lesson is about.
    void Pointer(GameObject* card, const std::string& sprite, glm::vec2 anchor, glm::vec2 pos, glm::vec4 accent) {
        Picture(Rect(card->name + "Pointer", card, anchor, pos, glm::vec2(56.0f)), sprite, accent);
    }

private:
    Runtime& rt_;
    GameObject* hud_;
};

// The first component of type T anywhere in the scene being built (inactive objects too).
template <class T>
T* FindInScene(Runtime& rt) {
    T* found = nullptr;
    rt.ForEachLiveRoot([&](GameObject* root) {
        if (!found) found = root->GetComponentInChildren<T>(true);
    });
    return found;
}

bool IsAncestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* g = b; g; g = g->parent())
        if (g == a) return true;
    return false;
}

// The head-up display item of one dashboard label: its own panel when it has one (a parent
// that holds no other figure of the dashboard), else the label itself.
GameObject* DashboardItem(const host::Ref<host::Text>& label, const UIDashBoard& board, GameObject* hud) {
    if (!label) return nullptr;
    GameObject* own = label->gameObject();
    GameObject* panel = own->parent();
    if (!panel || panel == hud) return own;
    for (const auto* other : {&board.oppositeLabel, &board.speedLabel, &board.distanceLabel, &board.parapaplabel,
                              &board.highspeedLabel})
        if (*other && other->get() != label.get() && IsAncestor(panel, (*other)->gameObject())) return own;
    return panel;
}

// The panel that holds `g`, or `g` itself when it sits right on the in-run screen.
GameObject* PanelOf(GameObject* g, GameObject* hud) {
    GameObject* panel = g->parent();
    return panel && panel != hud ? panel : g;
}

GameObject* Widget(const RunControls* controls, const char* name) {
    if (!controls) return nullptr;
    const auto it = controls->widgets.find(name);
    return it == controls->widgets.end() ? nullptr : it->second.get();
}

// What the lessons hide and reveal on the in-run screen.
void FindLessonTargets(Runtime& rt, GameObject* hud, TutorialManager* manager, const RunControls* controls) {
    if (PlayerController* bus = FindInScene<PlayerController>(rt); bus && bus->healthBar)
        manager->health = PanelOf(bus->healthBar->gameObject(), hud);
    if (UIDashBoard* board = FindInScene<UIDashBoard>(rt)) {
        manager->distanceScore = DashboardItem(board->distanceLabel, *board, hud);
        manager->parapapScore = DashboardItem(board->parapaplabel, *board, hud);
        manager->highspeedScore = DashboardItem(board->highspeedLabel, *board, hud);
        // the oncoming-lane figure sits in its own panel, which the dashboard shows in TWO_WAY
        if (board->oppositeLabel) manager->opposite = PanelOf(board->oppositeLabel->gameObject(), hud);
    }
    if (const UIManager* ui = hud->GetComponent<UIManager>(); ui && ui->timerImage)
        manager->timer = PanelOf(ui->timerImage->gameObject(), hud);
    manager->horn = Widget(controls, "horn");
    manager->camera = Widget(controls, "camera");
}

// Lesson 1, the controls: one hint per control method, over the middle of the road.
void BuildControlHints(LessonBuilder& b, TutorialManager* manager) {
    const Words drive{"Hold the gas pedal to drive and the brake pedal to slow down.",
                      "Tahan pedal gas untuk melaju dan pedal rem untuk melambat."};
    const ControlHint hints[3] = {
        {"TutorialControlTouch", "touch", {"Hold \u25C0 or \u25B6 to steer.", "Tahan \u25C0 atau \u25B6 untuk berbelok."}},
        {"TutorialControlTilt", "tilt", {"Tilt your phone to steer.", "Miringkan ponselmu untuk berbelok."}},
        {"TutorialControlWheel", "steering-wheel", {"Turn the wheel to steer.", "Putar setir untuk berbelok."}},
    };
    // the keys and the pad steer every control method alike
    // ("{gas}" and the like: the keys or pad buttons of the player's map)
    const Words keys{"Steer with {left} and {right}.\nHold {gas} for gas, {brake} to brake.",
                     "Belok dengan {left} dan {right}.\nTahan {gas} untuk gas, {brake} untuk mengerem."};
    const Words pad{"Steer with the left stick, {left} and {right}.\nHold {gas} for gas, {brake} to brake.",
                    "Belok dengan stik kiri, {left} dan {right}.\nTahan {gas} untuk gas, {brake} untuk mengerem."};
    GameObject* hintCards[3] = {};
    for (int i = 0; i < 3; ++i) {
        GameObject* card = b.Card(hints[i].name, glm::vec2(0.5f), glm::vec2(0.0f, 70.0f), kCardSize, kSteerAccent);
        const Words text{hints[i].steer.en + "\n" + drive.en, hints[i].steer.id + "\n" + drive.id};
        const std::string name = std::string(hints[i].name) + "Content";
        GameObject* content = b.Content(name, card, kCardSize, hints[i].icon, kSteerAccent, {"LET'S DRIVE!", "AYO JALAN!"}, text);
        // the sentence names what the player holds: the keys, the pad, or the screen's controls
        if (GameObject* body = content->Find(name + "Text")) {
            if (auto* words = body->GetComponent<LocalizedText>()) words->SetEnabled(false);
            auto* hint = card->AddComponent<DeviceHint>();
            hint->label = body->GetComponent<host::Text>();
            hint->shown = body;
            hint->pointerText = {text.en, text.id};
            hint->keyboardText = {keys.en, keys.id};
            hint->gamepadText = {pad.en, pad.id};
        }
        card->SetActive(false);
        hintCards[i] = card;
    }
    manager->control = hintCards[0];
    manager->control2 = hintCards[1];
    manager->control3 = hintCards[2];
}

// Lesson 2, the horn: a card at the top, clear of the roadside where the kids stand, and an
// arrow over the horn button; pressing the horn itself ends the lesson.
void BuildHornLesson(Runtime& rt, LessonBuilder& b, GameObject* hud, TutorialManager* manager, RunControls* controls) {
    GameObject* lesson = UiFill(rt, "TutorialParapap", hud);
    GameObject* card = b.Card("TutorialParapapCard", glm::vec2(0.5f, 1.0f),
                              glm::vec2(0.0f, -24.0f - kHornCardSize.y * 0.5f), kHornCardSize, kHornAccent, lesson);
    b.Content("TutorialParapapContent", card, kHornCardSize, "kid", kHornAccent, {"KIDS AHEAD!", "ADA ANAK-ANAK!"},
              {"They want to hear your horn tune. Press the horn now to play it for them and earn coins.",
               "Mereka ingin mendengar klakson busmu. Tekan klakson sekarang untuk mereka dan dapatkan koin."});
    b.Pointer(lesson, "arrow-down", glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 190.0f), kHornAccent);
    if (GameObject* horn = manager->horn.get()) manager->hornBtn = horn->GetComponent<host::Button>();
    if (manager->hornBtn) UiKeyboardPopup(rt, lesson, {manager->hornBtn.get()}, "SPACE");
    lesson->SetActive(false);
    manager->parapap = lesson;
    if (controls) controls->widgets["tutorial-horn"] = lesson;
}

// The close button of a card under the top bar, an arrow up at the bar, the keys on the
// button; the card starts hidden.
host::Button* CloseUnderBar(Runtime& rt, LessonBuilder& b, GameObject* card, const char* name, glm::vec4 accent) {
    host::Button* ok = b.CloseButton(name, card, accent);
    b.Pointer(card, "arrow-up", glm::vec2(0.5f, 1.0f), glm::vec2(-120.0f, 34.0f), accent);
    UiKeyboardPopup(rt, card, {ok});
    card->SetActive(false);
    return ok;
}

// Lesson 3, the health/fuel bar: under the bar and the lamp buttons, pointing up at the bar.
void BuildHealthLesson(Runtime& rt, LessonBuilder& b, TutorialManager* manager, RunControls* controls) {
    const glm::vec2 at(0.0f, -140.0f - kPopupSize.y * 0.5f);
    GameObject* card = b.Card("TutorialHealth", glm::vec2(0.5f, 1.0f), at, kPopupSize, kHealthAccent);
    GameObject* fuel = b.Content("TutorialFuelHealth", card, kPopupSize, "fuel", kFuelAccent, {"YOUR FUEL", "BAHAN BAKARMU"},
                                 {"This bar is your fuel. It runs down as you drive and with every crash. Drive "
                                  "through the fuel barrels to fill it up.",
                                  "Bar ini bahan bakarmu. Berkurang selama berkendara dan tiap kali menabrak. "
                                  "Lewati tong bahan bakar untuk mengisinya."},
                                 kButtonSize.y + 6.0f);
    GameObject* two = b.Content("TutorialTwoHealth", card, kPopupSize, "heart", kHealthAccent, {"YOUR BUS", "BUSMU"},
                                {"This bar is your bus's health: every crash costs some. The right lanes carry "
                                 "oncoming traffic, and driving there pays extra coins.",
                                 "Bar ini nyawa busmu: tiap tabrakan menguranginya. Lajur kanan berisi kendaraan "
                                 "dari arah berlawanan, dan melaju di sana memberi koin tambahan."},
                                kButtonSize.y + 6.0f);
    fuel->SetActive(false);
    two->SetActive(false);
    host::Button* ok = CloseUnderBar(rt, b, card, "TutorialHealthButton", kHealthAccent);
    manager->healthGO = card;
    manager->fuelHealth = fuel;
    manager->twoHealth = two;
    manager->healthBtn = ok;
    if (controls) controls->widgets["tutorial-health"] = ok->gameObject();
}

// Lesson 3 of the rush mode, the clock.
void BuildClockLesson(Runtime& rt, LessonBuilder& b, TutorialManager* manager, RunControls* controls) {
    const glm::vec2 at(0.0f, -140.0f - kPopupSize.y * 0.5f);
    GameObject* card = b.Card("TutorialTimer", glm::vec2(0.5f, 1.0f), at, kPopupSize, kClockAccent);
    b.Content("TutorialTimerContent", card, kPopupSize, "clock", kClockAccent, {"BEAT THE CLOCK!", "KEJAR WAKTU!"},
              {"You have 90 seconds of driving. Overtake close and play for the kids to earn more coins.",
               "Kamu punya 90 detik berkendara. Salip dari dekat dan bunyikan klakson untuk anak-anak agar "
               "koinmu makin banyak."},
              kButtonSize.y + 6.0f);
    host::Button* ok = CloseUnderBar(rt, b, card, "TutorialTimerButton", kClockAccent);
    manager->timerGO = card;
    manager->timerBtn = ok;
    if (controls) controls->widgets["tutorial-timer"] = ok->gameObject();
}

}  // namespace

void BuildTutorial(Runtime& rt, GameObject* hud, TutorialManager* manager, RunControls* controls) {
    if (!hud || !manager) return;
    host::BuildScope scope;
    LessonBuilder b(rt, hud);
    FindLessonTargets(rt, hud, manager, controls);
    BuildControlHints(b, manager);
    BuildHornLesson(rt, b, hud, manager, controls);
    BuildHealthLesson(rt, b, manager, controls);
    BuildClockLesson(rt, b, manager, controls);
}

}  // namespace scenes
