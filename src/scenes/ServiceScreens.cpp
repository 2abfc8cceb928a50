/*
 * Builds the row of service buttons in the garage's corner and the popups behind them.
 * BuildServiceScreens creates the row object first and puts the controllers on it, not on the
 * popups, so hiding a popup does not switch off the component that drives it. The popup builders
 * share one path: Popup makes a hidden card, widgets are placed on it and stored in the
 * controller's fields, presses are bound to the controller's methods, and the keyboard list and
 * back key are wired last, once the close button exists. Build order decides what covers what, so
 * popups opened from another screen are built after it.
 */
#include "scenes/ServiceScreens.h"

#include "driving/AndroidBackButtonHandler.h"
#include "driving/RunRules.h"
#include "host/PrefStore.h"
#include "host/UiInputField.h"
#include "host/UiModal.h"
#include "host/UiWidgets.h"
#include "progress/BackKeyWhileOpen.h"
#include "progress/ButtonTooltip.h"
#include "replay/LeaderboardWatch.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"
#include "services/AchievementScreen.h"
#include "services/CheckInternetConnection.h"
#include "services/CloudDataManager.h"
#include "services/GooglePlayGameServices.h"
#include "services/LeaderboardScreen.h"
#include "services/LocalizationManager.h"
#include "services/MiscManager.h"
#include "services/PlaceholderFollower.h"
#include "services/SignInPopup.h"

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h
namespace {

// Ties a popup's two ways of being dismissed, the modal's and the back key's, to one close button,
// so both run that button's listeners. `after` is the button that answers the back key beneath
// this popup: the caller's back button for a popup opened from the garage, or the lower screen's
// close button for a stacked one.
void BackWhileOpen(GameObject* popup, host::Button* close, host::Button* after) {
    // Popup adds the modal before any button exists, so its close button can be filled in only
    // here. A popup without a modal skips this and still gets the back key.
    if (auto* modal = popup->GetComponent<host::UiModal>()) modal->closeButton = close;
    auto* b = popup->AddComponent<BackKeyWhileOpen>();
    b->close = close;
    b->after = after;
}



// A dimmed full-screen popup with a card in its middle; starts hidden.
GameObject* Popup(Runtime& rt, GameObject* canvas, const std::string& name, glm::vec2 size, GameObject** card) {
    GameObject* popup = UiFill(rt, name, canvas);
    UiImage(popup, "", kPanelDim);  // takes the presses meant for the garage below
    // Added with no close button yet; BackWhileOpen finds this component later and sets it, so
    // each builder has to end with that call.
    popup->AddComponent<host::UiModal>();
    *card = UiRect(rt, "Card", popup, glm::vec2(0.5f), glm::vec2(0.0f), size);
    UiImage(*card, "panel", kSettingsCard);
    // Hidden before the callers fill the card, so everything they add is built under an inactive
    // popup and nothing shows until a controller or listener activates it.
    popup->SetActive(false);
    return popup;
}

// Places a text by its offset from the parent's centre. This overload takes a plain string, mostly
// an empty one for labels whose text is set at run time.
host::Text* Line(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                 const std::string& text, int fontSize, TextAnchor align = TextAnchor::MiddleCenter,
                 glm::vec4 colour = glm::vec4(1.0f)) {
    return UiText(UiRect(rt, name, parent, glm::vec2(0.5f), pos, size), text, fontSize, align, false, colour);
}
// The same placement for captions that carry both languages as Words.
host::Text* Line(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                 const Words& text, int fontSize, TextAnchor align = TextAnchor::MiddleCenter,
                 glm::vec4 colour = glm::vec4(1.0f)) {
    return UiText(UiRect(rt, name, parent, glm::vec2(0.5f), pos, size), text, fontSize, align, false, colour);
}

// Builds an entry box whose typed text and placeholder are handled apart: the Line child shows the
// input, while PlaceholderFollower holds the hint in both languages.
host::InputField* Field(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 pos,
                        const Words& placeholder, host::InputField::ContentType type) {
    GameObject* g = UiRect(rt, name, parent, glm::vec2(0.5f), pos, glm::vec2(520, 60));
    UiImage(g, "rounded", kField);
    auto* field = g->AddComponent<host::InputField>();
    field->contentType = type;
    // Limits the length by kind: 128 characters for a password, 254 for everything else, which
    // here means the e-mail address.
    field->characterLimit = type == host::InputField::ContentType::Password ? 128 : 254;
    // The text is 490 wide in a box of 520, leaving (520 - 490) / 2 = 15 units free at each side.
    field->textComponent = Line(rt, g, "Text", glm::vec2(0.0f), glm::vec2(490, 56), "", 26, TextAnchor::MiddleLeft, kServiceSoft);
    auto* follower = g->AddComponent<PlaceholderFollower>();
    follower->field = field;
    follower->english = placeholder.en;
    follower->indonesian = placeholder.id;
    return field;
}

// Builds the account popup for both states, signed out and signed in, on one card. The widgets of
// the two states share the same places, so SignInPopup needs a reference to each of them to show
// one set at a time; none is hidden here.
void BuildSignIn(Runtime& rt, GameObject* canvas, GameObject* host, host::Button* back) {
    GameObject* card = nullptr;
    GameObject* popup = Popup(rt, canvas, "SignInPopup", glm::vec2(640, 470), &card);
    auto* sign = host->AddComponent<SignInPopup>();
    sign->panel = popup;
    Line(rt, card, "Title", {0, 185}, {600, 50}, T("Sign in to the game service", "Masuk ke layanan game"), 32);
    sign->emailField = Field(rt, card, "sign-in-email", {0, 105}, T("E-mail address", "Alamat e-mail"),
                             host::InputField::ContentType::Email);
    sign->passwordField = Field(rt, card, "sign-in-password", {0, 30}, T("Password", "Kata sandi"),
                                host::InputField::ContentType::Password);
    // The two fields point at each other, so moving on from the password leads back to the e-mail
    // and focus does not run out of the form.
    sign->emailField->next = sign->passwordField.get();
    sign->passwordField->next = sign->emailField.get();
    // Submitting from the password field does the same as pressing SIGN IN. The callback holds a
    // Ref and tests it before the call, so it does nothing once the component is gone.
    sign->passwordField->onSubmit = [ref = host::Ref<SignInPopup>(sign)] {
        if (ref) ref->SignIn();
    };
    sign->messageLabel = Line(rt, card, "Message", {0, -40}, {600, 60}, "", 22, TextAnchor::MiddleCenter,
                              glm::vec4(1.0f, 0.75f, 0.45f, 1.0f));
    sign->signInButton = GoButton(UiCaptionButton(rt, card, "sign-in-ok", {-150, -125}, {270, 72}, kServiceGo, "check",
                                         T("SIGN IN", "MASUK")));
    sign->signInButton->onClick.AddPersistentListener(sign, &SignInPopup::SignIn);
    sign->createButton = UiCaptionButton(rt, card, "sign-in-create", {150, -125}, {270, 72}, kPlain, "plus",
                                         T("NEW ACCOUNT", "AKUN BARU"));
    sign->createButton->onClick.AddPersistentListener(sign, &SignInPopup::CreateAccount);
    // the signed-in account: sign out, or delete it after a confirmation
    sign->accountLabel = Line(rt, card, "Account", {0, 105}, {600, 50}, "", 26, TextAnchor::MiddleCenter, kServiceSoft);
    // Takes the place of SIGN IN at (-150, -125), as the account label takes that of the e-mail
    // field at height 105. Moving one of a pair means moving the other.
    sign->signOutButton = UiCaptionButton(rt, card, "sign-in-sign-out", {-150, -125}, {270, 72}, kPlain, "power",
                                          T("SIGN OUT", "KELUAR"));
    sign->signOutButton->onClick.AddPersistentListener(sign, &SignInPopup::SignOut);
    // Asks first: this press runs AskDelete, and ConfirmDelete is bound to a separate button.
    sign->deleteButton = UiCaptionButton(rt, card, "sign-in-delete", {150, -125}, {270, 72}, kClose, "close",
                                         T("DELETE", "HAPUS"));
    sign->deleteButton->onClick.AddPersistentListener(sign, &SignInPopup::AskDelete);
    sign->confirmDeleteButton = UiCaptionButton(rt, card, "sign-in-delete-confirm", {-150, -125}, {270, 72}, kClose,
                                                "check", T("YES, DELETE", "YA, HAPUS"));
    sign->confirmDeleteButton->onClick.AddPersistentListener(sign, &SignInPopup::ConfirmDelete);
    // KEEP IT lies at (150, -125), exactly where DELETE was, and YES, DELETE lies on the other
    // side. A second quick press on the same spot therefore lands on the harmless choice. Keep
    // these sides when rearranging the card.
    sign->cancelDeleteButton = UiCaptionButton(rt, card, "sign-in-delete-cancel", {150, -125}, {270, 72}, kPlain,
                                               "arrow-left", T("KEEP IT", "JANGAN"));
    sign->cancelDeleteButton->onClick.AddPersistentListener(sign, &SignInPopup::CancelDelete);
    host::Button* close = UiCaptionButton(rt, card, "sign-in-close", {0, -200}, {270, 56}, kClose, "close",
                                          T("NOT NOW", "NANTI SAJA"));
    close->onClick.AddPersistentListener(sign, &SignInPopup::Close);
    // Lists the buttons of every state, since the list is made once while the shown set changes
    // later.
    UiKeyboardPopup(rt, popup,
                    {sign->signInButton.get(), sign->createButton.get(), sign->signOutButton.get(),
                     sign->deleteButton.get(), sign->confirmDeleteButton.get(), sign->cancelDeleteButton.get(), close});
    BackWhileOpen(popup, close, back);
}

// Builds the ranking popup: three mode tabs, a column of rows with a replay button each, and the
// player's own line below. Rows and replay buttons are kept in two parallel lists that share one
// index.
void BuildLeaderboards(Runtime& rt, GameObject* canvas, GameObject* host, host::Button* back) {
    GameObject* card = nullptr;
    GameObject* popup = Popup(rt, canvas, "LeaderboardScreen", glm::vec2(760, 640), &card);
    auto* screen = host->AddComponent<LeaderboardScreen>();
    screen->panel = popup;
    screen->titleLabel = Line(rt, card, "Title", {0, 280}, {700, 50}, "", 32);
    // The order has to match the values 0, 1 and 2 of eGameMode, because the loop index is cast to
    // the mode and also passed to ShowMode. A swapped name would label one mode's button as
    // another's.
    const char* names[] = {"leaderboard-fuel", "leaderboard-rush", "leaderboard-two-way"};
    for (int m = 0; m < 3; ++m) {
        const eGameMode mode = static_cast<eGameMode>(m);
        // Tabs are 240 apart and 220 wide: m = 0, 1, 2 gives x = -240, 0, 240 with gaps of 20.
        host::Button* tab = UiCaptionButton(rt, card, names[m], {-240.0f + 240.0f * m, 215}, {220, 56}, kPlain, "",
                                            T(ModeCaption(mode, false), ModeCaption(mode, true)));
        tab->onClick.AddPersistentListener(screen, &LeaderboardScreen::ShowMode, m);
    }
    screen->statusLabel = Line(rt, card, "Status", {0, 160}, {700, 40}, "", 22, TextAnchor::MiddleCenter, kServiceSoft);
    for (int i = 0; i < LeaderboardScreen::kRows; ++i) {
        // Rows step down by 36 and are 34 high. Row i = 9 lies at 120 - 324 = -204 and ends at
        // -221, just above the player line, whose top is at -230; more rows than ten would run
        // into it.
        const float y = 120.0f - 36.0f * i;
        screen->rows.emplace_back(Line(rt, card, "Row" + std::to_string(i + 1), {-50, y}, {580, 34}, "", 24,
                                       TextAnchor::MiddleLeft));
        // the replay of the entry's proven run, when the service keeps it
        host::Button* watch = UiCaptionButton(rt, card, "leaderboard-watch-" + std::to_string(i + 1), {265, y},
                                              {150, 32}, kServiceGo, "play", T("WATCH", "TONTON"));
        // Binds the row index, not an entry, so what is watched depends on what the screen holds
        // for that row when pressed.
        watch->onClick.AddPersistentListener(screen, &LeaderboardScreen::Watch, i);
        // Starts hidden, so a row offers no replay until its button is switched on.
        watch->gameObject()->SetActive(false);
        screen->watchButtons.emplace_back(watch);
    }
    // Attached after the loop, when the row and button lists are already full.
    host->AddComponent<LeaderboardWatch>()->Attach(screen);
    screen->playerLabel = Line(rt, card, "Player", {0, -250}, {700, 40}, "", 24, TextAnchor::MiddleCenter,
                               glm::vec4(1.0f, 0.82f, 0.3f, 1.0f));
    host::Button* close = UiCaptionButton(rt, card, "leaderboard-close", {320, 280}, {70, 56}, kClose, "close", "");
    close->onClick.AddPersistentListener(screen, &LeaderboardScreen::Close);
    // The close button goes first, although it was built last, and the rest of the card's buttons
    // follow. They are collected from the card, so this has to come after the tabs and replay
    // buttons are made; a button added to the card later would be missing from the list.
    std::vector<host::Button*> keys{close};
    for (host::Button* tab : UiButtonsUnder(card, {close})) keys.push_back(tab);
    UiKeyboardPopup(rt, popup, keys);
    BackWhileOpen(popup, close, back);
}

// Builds the achievement list as fixed text rows filled at run time; closing is its one action, so
// the keyboard list holds a single button.
void BuildAchievements(Runtime& rt, GameObject* canvas, GameObject* host, host::Button* back) {
    GameObject* card = nullptr;
    GameObject* popup = Popup(rt, canvas, "AchievementScreen", glm::vec2(760, 660), &card);
    auto* screen = host->AddComponent<AchievementScreen>();
    screen->panel = popup;
    Line(rt, card, "Title", {0, 290}, {700, 50}, T("Achievements", "Pencapaian"), 32);
    screen->statusLabel = Line(rt, card, "Status", {0, 245}, {700, 36}, "", 22, TextAnchor::MiddleCenter, kServiceSoft);
    // Thirteen rows fit the card: the last, i = 12, lies at 200 - 432 = -232, well above the
    // card's lower edge at -330. The row count is fixed here, so a longer list needs more rows and
    // a check of that space.
    for (int i = 0; i < 13; ++i)
        screen->rows.emplace_back(Line(rt, card, "Row" + std::to_string(i + 1), {0, 200.0f - 36.0f * i}, {640, 34}, "",
                                       23, TextAnchor::MiddleLeft));
    host::Button* close = UiCaptionButton(rt, card, "achievements-close", {320, 290}, {70, 56}, kClose, "close", "");
    close->onClick.AddPersistentListener(screen, &AchievementScreen::Close);
    UiKeyboardPopup(rt, popup, {close});
    BackWhileOpen(popup, close, back);
}

// Builds two stacked popups for one CloudDataManager: a first screen with this device's figures,
// and over it a card that sets them beside the cloud copy and offers to replace either. It binds
// `opener` itself, because opening also has to refresh the figures.
void BuildCloud(Runtime& rt, GameObject* canvas, GameObject* host, host::Button* opener, host::Button* back) {
    auto* cloud = host->AddComponent<CloudDataManager>();
    const std::string service = CloudDataManager::serviceAddress;
    // With no service address both URLs stay empty, instead of becoming a bare path such as
    // "/cloud/upload". The address is copied here, so a later change of it does not reach these
    // URLs.
    cloud->uploadUrl = service.empty() ? "" : service + "/cloud/upload";
    cloud->downloadUrl = service.empty() ? "" : service + "/cloud/download";
    cloud->testURL = CloudDataManager::testAddress;
    auto* probe = host->AddComponent<CheckInternetConnection>();
    probe->resource = CheckInternetConnection::probeAddress;

    // One four-line text serves as captions in three places. Each value label beside it has the
    // same height and font size, 26 on the first screen and 24 on the card, so that its lines face
    // their captions; change both sides together.
    const Words captions = T("Coins\nBuses\nBodies\nHorn tunes", "Koin\nBus\nBodi\nKlakson");
    GameObject* card = nullptr;
    GameObject* screen = Popup(rt, canvas, "CloudScreen", glm::vec2(620, 460), &card);
    Line(rt, card, "Title", {0, 185}, {560, 50}, T("Cloud save", "Simpan di cloud"), 32);
    Line(rt, card, "Captions", {-120, 40}, {220, 170}, captions, 26, TextAnchor::MiddleRight, kServiceSoft);
    // The device's figures are shown twice, here and on the confirmation card, through two
    // separate labels.
    cloud->currentDataLabel1 = Line(rt, card, "Local", {110, 40}, {220, 170}, "", 26, TextAnchor::MiddleLeft);
    cloud->debug = Line(rt, card, "Debug", {0, -80}, {580, 50}, "", 20, TextAnchor::MiddleCenter,
                        glm::vec4(1.0f, 0.75f, 0.45f, 1.0f));
    host::Button* check = GoButton(UiCaptionButton(rt, card, "cloud-check", {-130, -170}, {250, 68}, kServiceGo, "arrow-up",
                                          T("CHECK CLOUD", "CEK CLOUD")));
    host::Button* close =
        UiCaptionButton(rt, card, "cloud-close", {130, -170}, {250, 68}, kClose, "close", T("CLOSE", "TUTUP"));
    // Hides just the screen object; the manager sits on `host` and stays active.
    close->onClick.AddPersistentListener(screen, [](GameObject& s) { s.SetActive(false); });
    UiKeyboardPopup(rt, screen, {check, close});
    BackWhileOpen(screen, close, back);

    GameObject* confirmCard = nullptr;
    GameObject* confirm = Popup(rt, canvas, "CloudConfirm", glm::vec2(820, 520), &confirmCard);
    cloud->emailLabel = Line(rt, confirmCard, "Email", {0, 210}, {780, 40}, "", 24, TextAnchor::MiddleCenter, kServiceSoft);
    Line(rt, confirmCard, "LocalTitle", {-200, 150}, {380, 40}, T("This device", "Perangkat ini"), 28);
    Line(rt, confirmCard, "ServerTitle", {200, 150}, {380, 40}, T("Cloud copy", "Salinan cloud"), 28);
    Line(rt, confirmCard, "LocalCaptions", {-290, 30}, {190, 170}, captions, 24, TextAnchor::MiddleRight, kServiceSoft);
    cloud->currentDataLabel = Line(rt, confirmCard, "Local", {-110, 30}, {160, 170}, "", 24, TextAnchor::MiddleLeft);
    Line(rt, confirmCard, "ServerCaptions", {110, 30}, {190, 170}, captions, 24, TextAnchor::MiddleRight, kServiceSoft);
    cloud->serverDataLabel = Line(rt, confirmCard, "Server", {300, 30}, {200, 170}, "", 24, TextAnchor::MiddleLeft);
    cloud->cloudSaveNotif = Line(rt, confirmCard, "Notice", {0, -90}, {780, 44}, "", 24, TextAnchor::MiddleCenter,
                                 glm::vec4(0.6f, 1.0f, 0.6f, 1.0f));
    cloud->cloudSaveNotif->gameObject()->SetActive(false);
    host::Button* upload = GoButton(UiCaptionButton(rt, confirmCard, "cloud-upload", {-260, -190}, {240, 68}, kServiceGo, "arrow-up",
                                           T("UPLOAD", "UNGGAH")));
    upload->onClick.AddPersistentListener(cloud, &CloudDataManager::SaveConfirmation);
    host::Button* restore = UiCaptionButton(rt, confirmCard, "cloud-restore", {0, -190}, {240, 68}, kPlain,
                                            "arrow-down", T("RESTORE", "PULIHKAN"));
    restore->onClick.AddPersistentListener(cloud, &CloudDataManager::LoadConfirmation);
    // The manager keeps both buttons, which start disabled below, so neither copy can be replaced
    // before something has enabled them.
    cloud->saveButton = upload;
    cloud->loadButton = restore;
    upload->interactable = false;
    restore->interactable = false;
    host::Button* confirmClose = UiCaptionButton(rt, confirmCard, "cloud-confirm-close", {260, -190}, {240, 68},
                                                 kClose, "close", T("CLOSE", "TUTUP"));
    // Closes the card alone, so the cloud screen under it is what the player returns to.
    confirmClose->onClick.AddPersistentListener(confirm, [](GameObject& c) { c.SetActive(false); });
    // closing is the main button here: a stray Enter must not replace either copy
    UiKeyboardPopup(rt, confirm, {confirmClose, upload, restore});
    // This card lies over the cloud screen, so the button handed on for the back key is that
    // screen's close button and not the garage's.
    BackWhileOpen(confirm, confirmClose, close);

    // The figures are refreshed at every opening, since coins or buses may have changed since the
    // last one, and the previous message is wiped so that it is not taken for a new result.
    opener->onClick.AddPersistentListener(cloud, [screen](CloudDataManager& c) {
        screen->SetActive(true);
        c.ShowCurrentData();
        if (c.debug) c.debug->text.clear();
    });
    check->onClick.AddPersistentListener(cloud, [confirm](CloudDataManager& c) {
        // not signed in: the cloud screen says so, and no confirmation card covers it
        if (!CloudDataManager::LoggedIn()) {
            // The call is made for the message it leaves on the cloud screen, which has to stay
            // uncovered; returning here keeps the card hidden.
            c.RetrieveData();
            return;
        }
        // The card is reused for each check, so the last notice and the last cloud figures are
        // cleared before ShowConfirmation. Otherwise an old copy could be read as the current one
        // while the new check runs.
        confirm->SetActive(true);
        if (c.cloudSaveNotif) c.cloudSaveNotif->gameObject()->SetActive(false);
        if (c.serverDataLabel) c.serverDataLabel->text.clear();
        c.ShowConfirmation();
    });
}

}  // namespace

// Entry point: makes the button row, its tips and then the popups, all on `canvas`. `backAfter` is
// the button that takes the back key beneath the popups opened from here.
void BuildServiceScreens(Runtime& rt, GameObject* canvas, host::Button* backAfter) {
    // A row of three buttons in the garage's bottom-left corner, under the stat panel, and
    // the sign-in state beside them.
    GameObject* services =
        UiRect(rt, "GameServices", canvas, glm::vec2(0.0f), glm::vec2(28, 18), glm::vec2(415, 84), glm::vec2(0.0f));
    auto* account = services->AddComponent<GooglePlayGameServices>();
    // Line measures from the row's centre: 415 / 2 + 308 = 515.5, so the 200-wide label begins at
    // 415.5, just past the row's right edge.
    account->debugLabel = Line(rt, services, "SignInState", {308, 0}, {200, 30}, "", 16, TextAnchor::MiddleLeft, kServiceSoft);
    // the sign-in progress is a developer's aid: shown with the debug overlay only
    account->debugLabel->gameObject()->SetActive(MiscManager::overlayAtStart);
    // Makes one round button 76 wide, placed by its distance from the row's left edge. The four
    // calls below step by 85, which leaves gaps of 9.
    auto opener = [&](const char* name, float x, const char* icon) {
        return UiIconButton(rt, services, name, glm::vec2(0.0f, 0.5f), glm::vec2(x, 0), glm::vec2(76), "circle", icon)
            .button;
    };
    host::Button* leaderboard = opener("services-leaderboard", 40, "trophy");
    host::Button* achievements = opener("services-achievements", 125, "star");
    host::Button* cloud = opener("services-cloud", 210, "arrow-up");
    host::Button* accountButton = opener("services-account", 295, "lock");
    // what each is, and what it does offline, on hover or focus (above the row)
    const std::pair<host::Button*, Words> tips[] = {
        {leaderboard, T("Leaderboards: the best ten of each mode and your place. Offline they cannot open.",
                        "Papan peringkat: sepuluh terbaik tiap mode dan peringkatmu. Saat offline tidak bisa dibuka.")},
        {achievements, T("Achievements: what you have done so far. Offline they cannot open.",
                         "Pencapaian: apa saja yang sudah kamu raih. Saat offline tidak bisa dibuka.")},
        {cloud, T("Cloud save: upload your save or restore it. Offline nothing is sent or replaced.",
                  "Simpan di cloud: unggah atau pulihkan datamu. Saat offline tidak ada yang dikirim atau diganti.")},
        {accountButton, T("Account: sign in, change the password, sign out or delete the account. Offline no sign-in.",
                          "Akun: masuk, ganti kata sandi, keluar atau hapus akun. Saat offline tidak bisa masuk.")}};
    for (const auto& [button, words] : tips) {
        // The tip hangs on the row, not on its button: its lower left corner sits 14 above the
        // row's upper left corner. All four tips thus appear in the same place, whichever button
        // is pointed at.
        GameObject* tip = UiRect(rt, button->gameObject()->name + "-tip", services, {0, 1}, {0, 14}, {420, 64}, {0, 0});
        // Neither the tip nor its text takes the pointer, so a shown tip does not block what lies
        // behind it.
        UiImage(tip, "rounded", glm::vec4(0.05f, 0.07f, 0.12f, 0.95f))->raycastTarget = false;
        host::Text* text = UiText(UiRect(rt, "Text", tip, {0.5f, 0.5f}, {0, 0}, {396, 56}), words, 17,
                                  TextAnchor::MiddleLeft, false);
        text->raycastTarget = false;
        tip->SetActive(false);
        // The hint component goes on the button because the tip itself starts inactive and could
        // not wake itself.
        auto* hint = button->gameObject()->AddComponent<ButtonTooltip>();
        hint->btn = button;
        hint->tip = tip;
    }
    // These two openers go through the account component instead of activating their popups
    // directly, unlike the cloud button, which BuildCloud binds.
    leaderboard->onClick.AddPersistentListener(account, &GooglePlayGameServices::ShowLeaderboard);
    achievements->onClick.AddPersistentListener(account, &GooglePlayGameServices::ShowAchievements);

    BuildLeaderboards(rt, canvas, services, backAfter);
    BuildAchievements(rt, canvas, services, backAfter);
    BuildCloud(rt, canvas, services, cloud, backAfter);
    BuildSignIn(rt, canvas, services, backAfter);  // last: it lies over the screens that ask for it
    // BuildSignIn returns nothing, so its controller is fetched from the row object. This has to
    // follow that call: earlier, no component would be found and the account button would be left
    // without a listener.
    if (auto* sign = services->GetComponent<SignInPopup>())
        accountButton->onClick.AddPersistentListener(sign, &SignInPopup::OpenAccount);
}

}  // namespace scenes
