/*
 * Creates the widgets of the garage's shop on the canvas in `Menu`, or on a panel handed in, and
 * wires their presses to handlers of the one UIMenuManager, which also receives pointers to the
 * labels, locks and popups it is to change. Builders pass buttons to later ones through `Menu`, so
 * order counts: BuildCarousel must run before BuildPurchasePopups, and BuildStatsPanel before
 * BuildUpgradePopup. The popups take the manager's `quitBtn` while they are built, as the back
 * key's target once they close, so it has to be set beforehand. Widgets that depend on what the
 * player owns start hidden.
 */
#include "scenes/GarageParts.h"

#include "progress/BusCaption.h"
#include "progress/ButtonNew.h"
#include "progress/ButtonUpgrade.h"
#include "progress/PrefBasedElement.h"
#include "progress/UIButton.h"

namespace scenes::garage {

// ---------------------------------------------------------------- carousel and bodies

void BuildCarousel(Menu& m) {
    Runtime& rt = m.rt;
    GameObject* c = m.canvas;
    UIMenuManager* g = m.garage;

    // Anchored to the top centre, 122 units down. The pill is 260 wide and ends 130 from the
    // centre; the 64-wide arrows at 180 begin at 148, which leaves 18 between them.
    GameObject* caption = UiRect(rt, "BusCaption", c, {0.5f, 1}, {0, -122}, {260, 44});
    UiImage(caption, "pill", kRound)->raycastTarget = false;
    caption->AddComponent<BusCaption>()->label = UiLabel(rt, caption, "BUS 1", 26);

    host::Button* prev = UiIconButton(rt, c, "garage-prev", {0.5f, 1}, {-180, -122}, {64, 64}, "circle",
                                      "chevron-left", 0.5f, kBlue).button;
    host::Button* next = UiIconButton(rt, c, "garage-next", {0.5f, 1}, {180, -122}, {64, 64}, "circle",
                                      "chevron-right", 0.5f, kBlue).button;
    With<UIButton>(prev);
    With<UIButton>(next);
    prev->onClick.AddPersistentListener(g, &UIMenuManager::PrevBus);
    next->onClick.AddPersistentListener(g, &UIMenuManager::NextBus);
    g->prevBtn = prev;
    g->nextBtn = next;
    // The marker hangs on the next arrow's corner and so moves and hides with it. NewMarker
    // returns it hidden; the manager gets the object to switch it on.
    g->newBus = NewMarker(rt, next->gameObject(), "NewBus", {1, 1}, {12, -2}, {64, 27});

    // a bus not bought: the lock over the stand, its price and the button to buy it
    GameObject* locked = UiRect(rt, "BusLocked", c, {0.5f, 0}, {0, 150}, {360, 76});
    UiImage(locked, "rounded-large", kLock)->raycastTarget = false;
    Picture(rt, locked, "Lock", {0, 0.5f}, {40, 0}, {38, 38}, "lock");
    // The label and the coin check below take the same constant, so the price shown and the price
    // tested can't drift apart.
    PriceTag(rt, locked, {-30, 0}, UIMenuManager::N0(UIMenuManager::kBusPrice), 26);
    host::Button* buy = UiCaptionButton(rt, locked, "bus-buy", {112, 0}, {120, 56}, kBuy, "", T("BUY", "BELI"));
    CoinCheck(buy, UIMenuManager::kBusPrice);
    // Kept for BuildPurchasePopups, which adds the listener that opens the question. Until then a
    // press has just the coin check.
    m.busBuy = buy;
    locked->SetActive(false);
    g->lockedGO = locked;

    // the body toggle and the lock of the special body
    GameObject* body = UiRect(rt, "BodyChoice", c, {0.5f, 0}, {0, 150}, {360, 76});
    // BodyChoice takes the same rectangle as BusLocked, so the two are meant to be seen in turn.
    // BusLocked is hidden as a whole, while here the toggle and the body's lock are hidden one by
    // one and their parent stays active.
    host::Button* toggle = UiCaptionButton(rt, body, "body-toggle", {-80, 0}, {170, 60}, kBlue, "bus", "");
    With<UIButton>(toggle);
    toggle->onClick.AddPersistentListener(g, &UIMenuManager::ToggleBody);
    // Shifted 22 to the right of the button's centre to leave room for the bus icon. The manager
    // holds the label so that its text can change; "SHD" is the starting text.
    g->shdLabel = Caption(rt, toggle->gameObject(), "Body", {0.5f, 0.5f}, {22, 0}, {110, 50}, "SHD", 26);
    g->shdButton = toggle->gameObject();
    // the special body is marked new until the toggle is first tried
    GameObject* bodyNew = NewMarker(rt, toggle->gameObject(), "NewBody", {1, 1}, {-4, -2}, {62, 27});
    // The component sits on BodyChoice, which stays active, and not on the toggle, which is
    // switched off a few lines below. `prefsKey` names the stored entry that remembers the first
    // try, so renaming it would bring the marker back for existing players.
    auto* marker = body->AddComponent<PrefBasedElement>();
    marker->btn = toggle;
    marker->prefsKey = "NewBody";
    marker->go = bodyNew;
    toggle->gameObject()->SetActive(false);
    GameObject* shdLock = UiRect(rt, "BodyLocked", body, {0.5f, 0.5f}, {96, 0}, {170, 60});
    UiImage(shdLock, "rounded-large", kLock)->raycastTarget = false;
    host::Button* shdBuy = UiCaptionButton(rt, shdLock, "body-buy", {0, 0}, {160, 52}, kBuy, "lock",
                                           UIMenuManager::N0(UIMenuManager::kShdPrice));
    CoinCheck(shdBuy, UIMenuManager::kShdPrice);
    m.bodyBuy = shdBuy;
    shdLock->SetActive(false);
    g->shdLockedGO = shdLock;
}

// ---------------------------------------------------------------- stats and upgrades

void BuildStatsPanel(Menu& m) {
    // The pivot lies on the panel's left edge, so the panel starts 28 units from the canvas's left
    // side whatever its width.
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    GameObject* panel = Panel(rt, m.canvas, "StatsPanel", {0, 0.5f}, {28, -30}, {372, 420}, {0, 0.5f},
                              T("BUS STATS", "PERFORMA BUS"));
    // A row holds the addresses of the manager's own fields, and the loop writes the new widgets
    // through them. The position in this table is also the number given to CheckUpgrade (0 tank, 1
    // speed, 2 handling, 3 brake), so reordering the rows changes which stat a button asks for.
    const StatRow stats[] = {
        {"upgrade-str", "tank", "FUEL TANK", "TANGKI", &g->strLabel, &g->strUpdateLabel, &g->strMax, &g->strPrice,
         &g->strImage},
        {"upgrade-spd", "speed", "TOP SPEED", "KECEPATAN", &g->spdLabel, &g->spdUpdateLabel, &g->spdMax, &g->spdPrice,
         &g->spdImage},
        {"upgrade-hnd", "steering-wheel", "HANDLING", "KENDALI", &g->hndLabel, &g->hndUpdateLabel, &g->hndMax,
         &g->hndPrice, &g->hndImage},
        {"upgrade-brk", "brake", "BRAKE", "REM", &g->brkLabel, &g->brkUpdateLabel, &g->brkMax, &g->brkPrice,
         &g->brkImage},
    };
    for (int i = 0; i < 4; ++i) {
        const StatRow& s = stats[i];
        // Rows are 78 high and 86 apart, which leaves a gap of 8. The last one, i = 3, is centred
        // at -100 - 258 = -358 and ends at -397, inside the panel's 420.
        GameObject* row = UiRect(rt, std::string("Stat") + std::to_string(i), panel, {0.5f, 1},
                                 {0, -100.0f - 86.0f * static_cast<float>(i)}, {340, 78});
        UiImage(row, "rounded", kCell)->raycastTarget = false;
        Picture(rt, row, "Icon", {0, 0.5f}, {32, 0}, {38, 38}, s.icon, kAccent);
        Caption(rt, row, "Name", {0, 0.5f}, {130, 14}, {140, 30}, T(s.en, s.id), 18, TextAnchor::MiddleLeft, true,
                kSoft);
        *s.value = Caption(rt, row, "Value", {0, 0.5f}, {196, 14}, {60, 30}, "0", 22, TextAnchor::MiddleRight);
        GameObject* track = UiRect(rt, "Level", row, {0, 0.5f}, {142, -16}, {172, 14});
        UiImage(track, "bar", glm::vec4(1.0f, 1.0f, 1.0f, 0.12f))->raycastTarget = false;
        // The fill is stretched over the whole track and its length is shown by `fillAmount`
        // alone, from 0 (empty) up. A new level therefore needs no change to the rectangle.
        host::Image* fill = UiImage(UiFill(rt, "Fill", track), "bar", kAccent);
        fill->raycastTarget = false;
        fill->fillAmount = 0.0f;
        *s.bar = fill;

        // Made without icon or caption, since its face is put together below from two layers: the
        // price badge, and the "MAX" plate for a stat that can't rise.
        host::Button* up = GoButton(UiCaptionButton(rt, row, s.name, {118, 0}, {92, 62}, kGo, "", ""));
        With<ButtonUpgrade>(up);
        m.upgrades.push_back(up);
        // Has to be added before the listener that BuildUpgradePopup puts on the same button, as
        // that one looks at whether this call opened the popup.
        up->onClick.AddPersistentListener(g, &UIMenuManager::CheckUpgrade, i);
        GameObject* badge = UiFill(rt, "PriceBadge", up->gameObject());
        Picture(rt, badge, "Plus", {0.5f, 1}, {0, -16}, {20, 20}, "plus");
        GameObject* tag = UiRect(rt, "Tag", badge, {0.5f, 0}, {0, 16}, {92, 24});
        Picture(rt, tag, "Coin", {0, 0.5f}, {14, 0}, {18, 18}, "coin");
        *s.price = Caption(rt, tag, "Price", {1, 0.5f}, {-40, 0}, {64, 24}, "0", 17, TextAnchor::MiddleRight);
        *s.badge = badge;
        GameObject* max = UiFill(rt, "Max", up->gameObject());
        // Fully opaque, so the plate hides the button's face beneath it.
        UiImage(max, "rounded", glm::vec4(0.3f, 0.32f, 0.36f, 1.0f))->raycastTarget = false;
        UiLabel(rt, max, "MAX", 22, TextAnchor::MiddleCenter, kAccent);
        max->SetActive(false);
        *s.max = max;
    }
}

// One popup serves all four stats: the sentence, both values and the price are placeholders handed
// to the manager to fill in. Call after BuildStatsPanel; with `m.upgrades` still empty the loop at
// the end would wire nothing and the back key would not learn of this popup.
void BuildUpgradePopup(Menu& m) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    PopupParts p = MenuPopup(rt, m.canvas, "UpgradePopup", "upgrade-close", {560, 380}, Words{"UPGRADE", "UPGRADE"});
    g->upgradeDescription = Caption(rt, p.card, "Sentence", {0.5f, 0.5f}, {0, 70}, {480, 40}, "", 24,
                                    TextAnchor::MiddleCenter, false);
    GameObject* change = UiRect(rt, "Change", p.card, {0.5f, 0.5f}, {0, 4}, {400, 70});
    UiImage(change, "rounded", kCell)->raycastTarget = false;
    g->beforeValue = Caption(rt, change, "Before", {0.5f, 0.5f}, {-110, 0}, {140, 60}, "0", 38);
    Picture(rt, change, "Arrow", {0.5f, 0.5f}, {0, 0}, {44, 44}, "arrow-right", kAccent);
    g->afterValue = Caption(rt, change, "After", {0.5f, 0.5f}, {110, 0}, {140, 60}, "0", 38, TextAnchor::MiddleCenter,
                            true, glm::vec4(0.5f, 1.0f, 0.55f, 1.0f));
    host::Button* confirm = GoButton(UiCaptionButton(rt, p.card, "upgrade-confirm", {0, -110}, {300, 76}, kGo, "", ""));
    With<UIButton>(confirm);
    confirm->onClick.AddPersistentListener(g, &UIMenuManager::Upgrade);
    // Centred once, for the single character "0": at size 30 the coin is 33 wide, the gap 9 and
    // the text 19.2, together 61.2, so the pair starts at -30.6 and the text at 11.4. A longer
    // price set later keeps that start and extends to the right.
    g->upgradePrice = PriceTag(rt, confirm->gameObject(), {0, 0}, "0", 30);
    // No opener is passed, because WirePopup would make it show the popup on any press, even for a
    // stat already at its top. The manager shows it instead, through `upgradeConfirmation`.
    WirePopup(p.root, nullptr, p.close, g->quitBtn.get());
    UiKeyboardPopup(rt, p.root, {confirm, p.close});
    g->upgradeConfirmation = p.root;
    // the stat buttons open it (when the stat can still rise): the back key closes it then
    for (host::Button* b : m.upgrades) {
        // By now CheckUpgrade has handled the press, so `activeSelf` tells whether the popup
        // really opened. If it did not, the back key keeps its former target instead of pressing
        // the close button of a hidden popup.
        b->onClick.AddPersistentListener(
            p.close, [popup = host::Ref<GameObject>(p.root)](host::Button& close) {
                if (popup && popup->activeSelf()) AndroidBackButtonHandler::ActionButton = &close;
            });
    }
}

// ---------------------------------------------------------------- mode, stage, horn tunes

// The chosen item's look: its frame, and a round badge with a check on a corner, both in the
// palette's chosen colour, so the choice is told by shape as well as by the gold.
void ChosenLook(Runtime& rt, GameObject* mark, host::Image* frame, glm::vec2 corner, glm::vec2 pos) {
    // The frame and the badge lie over the item they mark, so they must not take the presses meant
    // for it.
    frame->raycastTarget = false;
    frame->signal = host::UiSignal::Chosen;
    GameObject* badge = UiRect(rt, "Tick", mark, corner, pos, {22, 22});
    host::Image* disc = UiImage(badge, "circle", kAccent);
    disc->raycastTarget = false;
    disc->signal = host::UiSignal::Chosen;
    UiImage(UiRect(rt, "Check", badge, {0.5f, 0.5f}, {0, 0}, {14, 14}), "check", glm::vec4(0.06f, 0.07f, 0.1f, 1.0f))
        ->raycastTarget = false;
}

// A row of choices, one of them framed: the stored one, then whichever is tapped.
void ChoiceFrame(Runtime& rt, const std::vector<host::Button*>& buttons, int chosen) {
    // Also guards the modulo below against a division by zero.
    if (buttons.empty()) return;
    // The stored number may not fit the list. Clamping first keeps a negative one from turning
    // into a huge unsigned value, then the modulo wraps the rest: with 3 buttons, -1 gives 0 and 5
    // gives 2.
    GameObject* frame = UiFill(rt, "Chosen", buttons[static_cast<size_t>(std::clamp(chosen, 0, 99)) % buttons.size()]
                                                 ->gameObject());
    ChosenLook(rt, frame, UiImage(frame, "rounded-border", kAccent), {0, 1}, {14, -14});
    for (host::Button* b : buttons)
        b->onClick.AddPersistentListener(frame, [owner = host::Ref<GameObject>(b->gameObject())](GameObject& f) {
            // There is a single frame, moved to the pressed button by changing its parent, so two
            // choices can't be framed at once.
            if (owner) f.SetParent(owner.get());
        });
}

void BuildModeAndStage(Menu& m, GameObject* panel) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    host::PrefStore& prefs = rt.prefs();
    Caption(rt, panel, "ModeHeading", {0.5f, 1}, {0, -24}, {360, 32}, T("MODE", "MODE"), 22, TextAnchor::MiddleLeft,
            true, kAccent);
    // The position here is the mode's number: ModeWords, SetMode and the stored "Mode" all use it.
    // Add new modes at the end, or saved choices will point at another mode.
    const ModeChoice modes[] = {{"mode-fuel", "fuel"}, {"mode-rush", "clock"}, {"mode-two-way", "road"}};
    std::vector<host::Button*> modeButtons;
    for (int i = 0; i < 3; ++i) {
        // Centres at -120, 0 and 120 with a width of 112 leave 8 between the buttons.
        host::Button* b = UiCaptionButton(rt, panel, modes[i].name, {-120.0f + 120.0f * static_cast<float>(i), 120},
                                          {112, 64}, kBlue, "", "");
        Picture(rt, b->gameObject(), "Icon", {0.5f, 1}, {0, -20}, {28, 28}, modes[i].icon);
        Caption(rt, b->gameObject(), "Mode", {0.5f, 0}, {0, 14}, {108, 22}, ModeWords(i), 16);
        With<UIButton>(b);
        b->onClick.AddPersistentListener(g, &UIMenuManager::SetMode, i);
        modeButtons.push_back(b);
    }
    // the two-way mode is marked new until first chosen
    host::Button* twoWay = modeButtons[2];
    GameObject* fresh = NewMarker(rt, twoWay->gameObject(), "NewMode", {1, 1}, {-6, -2}, {62, 27});
    auto* marker = With<ButtonNew>(twoWay);
    marker->prefsKey = "NewTwoWay";
    marker->newGO = fresh;
    // With nothing stored yet, the first mode is framed.
    ChoiceFrame(rt, modeButtons, prefs.GetInt("Mode", 0));

    Caption(rt, panel, "StageHeading", {0.5f, 1}, {0, -135}, {360, 24}, T("STAGE", "LOKASI"), 20,
            TextAnchor::MiddleLeft, true, kAccent);
    // As with the modes, the position is the number that SetLocation receives and "StageID" is
    // read back as.
    const StageChoice stages[] = {{"stage-coast", "stage-coast", T("COAST", "PANTAI")},
                            {"stage-village", "stage-village", T("VILLAGE", "DESA")},
                            {"stage-toll", "stage-toll", T("TOLL ROAD", "TOL")},
                            {"stage-city", "stage-city", T("CITY", "KOTA")}};
    std::vector<host::Button*> stageButtons;
    for (int i = 0; i < 4; ++i) {
        GameObject* go = UiRect(rt, stages[i].name, panel, {0.5f, 0.5f},
                                {-135.0f + 90.0f * static_cast<float>(i), 20}, {84, 84});
        // `raycastTarget` is left alone here, unlike on the decorations, because this image is the
        // face of the button added next.
        UiImage(go, "rounded", glm::vec4(1.0f, 1.0f, 1.0f, 0.12f));
        auto* b = go->AddComponent<host::Button>();
        Picture(rt, go, "Picture", {0.5f, 1}, {0, -30}, {76, 54}, stages[i].picture);
        Caption(rt, go, "Name", {0.5f, 0}, {0, 13}, {88, 22}, stages[i].caption, 13);  // "TOLL ROAD" on one line
        With<UIButton>(b);
        b->onClick.AddPersistentListener(g, &UIMenuManager::SetLocation, i);
        stageButtons.push_back(b);
    }
    ChoiceFrame(rt, stageButtons, prefs.GetInt("StageID", 0));
}

void BuildTuneList(Menu& m, GameObject* panel) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    Caption(rt, panel, "TuneHeading", {0.5f, 0.5f}, {0, -50}, {360, 32}, T("HORN TUNE", "KLAKSON TELOLET"), 22,
            TextAnchor::MiddleLeft, true, kAccent);
    // Built before the tune entries, since the lock buttons below need its root and close button
    // for their wiring. All tunes share it.
    PopupParts p = MenuPopup(rt, m.canvas, "TunePopup", "tune-close", {520, 360}, T("HORN TUNE", "KLAKSON"));
    g->parapapID = Caption(rt, p.card, "Tune", {0.5f, 0.5f}, {0, 50}, {200, 70}, "#1", 54);
    host::Button* listen = UiCaptionButton(rt, p.card, "tune-listen", {-118, -60}, {216, 70}, kBlue, "sound",
                                           T("LISTEN", "DENGAR"));
    With<UIButton>(listen);
    listen->onClick.AddPersistentListener(g, &UIMenuManager::ListenToParapap);
    host::Button* buy = GoButton(UiCaptionButton(rt, p.card, "tune-buy", {118, -60}, {216, 70}, kGo, "", ""));
    With<UIButton>(buy);
    buy->onClick.AddPersistentListener(g, &UIMenuManager::BuyParapap);
    PriceTag(rt, buy->gameObject(), {0, 0}, UIMenuManager::N0(UIMenuManager::kParapapPrice), 28);
    WirePopup(p.root, nullptr, p.close, g->quitBtn.get());
    UiKeyboardPopup(rt, p.root, {listen, buy, p.close});
    g->parapapConfirm = p.root;

    // Five tunes to a row. For i = 7 the number is 8, the column 2 and the row 1, which puts the
    // entry at x = -144 + 144 = 0 and y = -100 - 58 = -158. Names and captions count from 1, the
    // manager's handlers from 0.
    for (int i = 0; i < m.tuning.hornTunes; ++i) {
        const std::string number = std::to_string(i + 1);
        const int col = i % 5, row = i / 5;
        GameObject* entry = UiRect(rt, "Tune" + number, panel, {0.5f, 0.5f},
                                   {-144.0f + 72.0f * static_cast<float>(col), -100.0f - 58.0f * static_cast<float>(row)},
                                   {64, 50});
        host::Button* choose = UiCaptionButton(rt, entry, "tune-" + number, {0, 0}, {64, 50}, kBlue, "", "#" + number);
        With<UIButton>(choose);
        choose->onClick.AddPersistentListener(g, &UIMenuManager::ChooseParapap, i);
        // Lies over the choose button and fills the same entry, so while it is active a tune not
        // bought offers its purchase instead of being chosen.
        GameObject* lock = UiFill(rt, "tune-" + number + "-lock", entry);
        UiImage(lock, "rounded", glm::vec4(glm::vec3(kLock), 1.0f));  // the tune's number stays hidden under it
        auto* lockButton = lock->AddComponent<host::Button>();
        Picture(rt, lock, "Lock", {0.5f, 0.5f}, {0, 0}, {26, 26}, "lock", glm::vec4(1.0f, 1.0f, 1.0f, 0.85f));
        CoinCheck(lockButton, UIMenuManager::kParapapPrice);
        // Tells the manager which tune is meant, ahead of the listener with which WirePopup shows
        // the shared popup.
        lockButton->onClick.AddPersistentListener(g, &UIMenuManager::ShowParapapConfirm, i);
        WirePopup(p.root, lockButton, p.close, g->quitBtn.get());
        lock->SetActive(false);  // the garage shows the locks of the tunes not bought when it starts
        // Pushed in loop order, so a lock's index in the list is its tune's index.
        g->parapapLock.push_back(lock);
        m.overlays.push_back(lockButton);
    }
    // As large as an entry, 64 by 50, so the same mark fits over whichever tune is chosen.
    GameObject* mark = UiRect(rt, "TuneChosen", panel, {0.5f, 0.5f}, {0, 0}, {64, 50});
    ChosenLook(rt, mark, UiImage(UiFill(rt, "Frame", mark), "rounded-border", kAccent), {1, 1}, {-3, -3});
    // The manager holds the mark through an Image, so the root gets one. Its colour is fully
    // transparent, which leaves just the frame and the badge to be seen.
    auto* markImage = mark->AddComponent<host::Image>();
    markImage->color = glm::vec4(0.0f);
    markImage->raycastTarget = false;
    g->parapapCheckmark = markImage;
}

// ---------------------------------------------------------------- purchases

void BuildPurchasePopups(Menu& m) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    // The openers `m.busBuy` and `m.bodyBuy` are read here as well, so BuildCarousel must have
    // run. With a null opener WirePopup skips the listener that shows the popup, and the buy
    // button would open nothing.
    host::Button* quit = g->quitBtn.get();

    // a purchase's question: what it is, its price on the confirm button, the buy on a press
    auto buyPopup = [&](const char* name, const char* id, auto title, auto line, int price, auto buy,
                        host::Button* opener) {
        // The id is the stem of the button names: "bus-buy" gives "bus-buy-close" and
        // "bus-buy-confirm".
        PopupParts p = MenuPopup(rt, m.canvas, name, std::string(id) + "-close", {540, 340}, title);
        Caption(rt, p.card, "Text", {0.5f, 0.5f}, {0, 40}, {460, 40}, line, 22, TextAnchor::MiddleCenter, false,
                kSoft);
        host::Button* ok = GoButton(UiCaptionButton(rt, p.card, std::string(id) + "-confirm", {0, -80}, {300, 76},
                                                    kGo, "", ""));
        With<UIButton>(ok);
        PriceTag(rt, ok->gameObject(), {0, 0}, UIMenuManager::N0(price), 30);
        // `buy` is a member function of the manager, called when the player confirms. No listener
        // added here hides the popup on that press; the manager is given the root for that.
        ok->onClick.AddPersistentListener(g, buy);
        WirePopup(p.root, opener, p.close, quit);
        UiKeyboardPopup(rt, p.root, {ok, p.close});
        return p.root;
    };
    // The price passed is the constant the opener's coin check uses, so the question repeats the
    // amount already tested.
    g->buyConfirmation = buyPopup("BusBuyPopup", "bus-buy", T("BUY THIS BUS?", "BELI BUS INI?"),
                                  T("A new bus for your fleet", "Bus baru untukmu"), UIMenuManager::kBusPrice,
                                  &UIMenuManager::BuyBus, m.busBuy);
    g->shdBuyConfirmation = buyPopup("BodyBuyPopup", "body-buy", T("BUY THE SHD BODY?", "BELI BODI SHD?"),
                                     T("Double-decker body, +1 fuel tank", "Bodi tingkat, +1 tangki"),
                                     UIMenuManager::kShdPrice, &UIMenuManager::BuySHD, m.bodyBuy);
}

}  // namespace scenes::garage
