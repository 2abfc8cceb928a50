/*
 * Drives one panel through three views: signing in, the signed-in account and confirming its
 * deletion. The client opens it through the signInPrompt hook, or it is opened directly through
 * OpenAccount(); unprompted_ remembers which, since only in the second case does the popup itself
 * tell the account component about a success. Show() decides which widgets each view has. Requests
 * go to the client with the buttons disabled, and the callbacks enable them again and report the
 * outcome. Each callback holds a Ref to the popup and tests it first, because a reply can arrive
 * after the popup is gone.
 */
#include "services/SignInPopup.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/GooglePlayGameServices.h"

namespace {

host::PlayGamesClient& Client() { return host::Runtime::Current().playGames(); }
int Language() { return host::Runtime::Current().prefs().GetInt("Localization", 1) != 0 ? 1 : 0; }

}  // namespace

// The newest screen answers the client's hook; an older one going away leaves it alone.
SignInPopup* SignInPopup::current_ = nullptr;
const host::StaticReset kStatics("SignInPopup", &SignInPopup::ResetStatics);

void SignInPopup::Awake() {
    current_ = this;
    Client().signInPrompt = [self = host::Ref<SignInPopup>(this)] {
        if (self) self->Open();
    };
}

void SignInPopup::OnDestroy() {
    if (current_ != this) return;
    current_ = nullptr;
    // A prompt that would open a popup that is gone ends the sign-in instead.
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) rt->playGames().signInPrompt = nullptr;
}

bool SignInPopup::IsOpen() const { return panel && panel->activeSelf(); }

void SignInPopup::Open() {
    if (!panel) return;
    panel->SetActive(true);
    if (messageLabel) messageLabel->text.clear();
    // The buttons may still be disabled from a request that was running when the popup was closed.
    SetBusy(false);
    unprompted_ = false;
    Show(Client().IsAuthenticated() ? View::Account : View::SignIn);
}

void SignInPopup::OpenAccount() {
    Open();
    // Has to follow Open(), which resets the flag to false for the prompted case.
    unprompted_ = true;
}

// Each call sets every widget from the requested view alone, so the views can be entered in any
// order. The password field serves two of them: it takes the sign-in password and the one that
// confirms a deletion.
void SignInPopup::Show(View view) {
    view_ = view;
    auto show = [](auto& ref, bool on) {
        if (ref) ref->gameObject()->SetActive(on);
    };
    show(emailField, view == View::SignIn);
    show(signInButton, view == View::SignIn);
    show(createButton, view == View::SignIn);
    show(passwordField, view != View::Account);
    show(accountLabel, view == View::Account);
    show(signOutButton, view == View::Account);
    show(deleteButton, view == View::Account);
    show(confirmDeleteButton, view == View::ConfirmDelete);
    show(cancelDeleteButton, view == View::ConfirmDelete);
    // Emptied on each change of view, so a password typed for signing in is not left in the field
    // when it asks for a deletion's confirmation.
    if (passwordField) passwordField->SetText("");
    switch (view) {
        case View::SignIn:
            if (emailField) emailField->Focus();
            break;
        case View::Account:
            if (accountLabel) accountLabel->text = std::string(Language() ? "Masuk sebagai " : "Signed in as ") + Client().Email();
            break;
        case View::ConfirmDelete:
            Say("Delete the account with its cloud copy, scores and achievements? This cannot be undone. Enter "
                "the password to confirm.",
                "Hapus akun beserta salinan cloud, skor, dan pencapaiannya? Ini tidak bisa dibatalkan. Masukkan kata "
                "sandi untuk konfirmasi.");
            if (passwordField) passwordField->Focus();
            break;
    }
}

void SignInPopup::SignOut() {
    Client().SignOut();
    // The account component holds its own flag, so it is cleared here along with the client's
    // session.
    if (GooglePlayGameServices::_Instance) GooglePlayGameServices::_Instance->authenticated = false;
    Show(View::SignIn);
    Say("Signed out", "Sudah keluar");
}

void SignInPopup::AskDelete() { Show(View::ConfirmDelete); }
void SignInPopup::CancelDelete() { Show(View::Account); }

void SignInPopup::ConfirmDelete() {
    const std::string password = passwordField ? passwordField->text : "";
    // Only emptiness is checked here; whether the password is right is for the service to decide,
    // and a WrongPassword answer leaves the view open for another try.
    if (password.empty()) return Say("Enter the password to confirm", "Masukkan kata sandi untuk konfirmasi");
    SetBusy(true);
    Say("Deleting...", "Sedang menghapus...");
    Client().DeleteAccount(password, [self = host::Ref<SignInPopup>(this)](host::PasswordSignInError e,
                                                                             const std::string& detail) {
        if (!self) return;
        self->SetBusy(false);
        if (self->passwordField) self->passwordField->SetText("");
        if (e != host::PasswordSignInError::None) {
            // Explain() would say that the e-mail or the password is wrong, but this view asks for
            // the password only.
            if (e == host::PasswordSignInError::WrongPassword)
                self->Say("Wrong password", "Kata sandi salah");
            else if (self->messageLabel)
                self->messageLabel->text = Explain(e, detail, Language());
            return;
        }
        if (GooglePlayGameServices::_Instance) GooglePlayGameServices::_Instance->authenticated = false;
        self->Show(View::SignIn);
        self->Say("The account and all its data are deleted", "Akun dan semua datanya sudah dihapus");
    });
}

void SignInPopup::Close() {
    if (passwordField) passwordField->SetText("");
    if (panel) panel->SetActive(false);
    // Closing counts as giving up, so the client is told to cancel the sign-in; the success path
    // in Send() hides the panel itself instead of calling Close().
    Client().CancelSignIn();
}

void SignInPopup::SignIn() { Send(false); }
void SignInPopup::CreateAccount() { Send(true); }

void SignInPopup::Say(const char* english, const char* indonesian, const std::string& tail) {
    if (messageLabel) messageLabel->text = std::string(Language() ? indonesian : english) + tail;
}

void SignInPopup::SetBusy(bool busy) {
    // Widgets a scene leaves out are null and are skipped. Close() does not look at the busy
    // state, so the player can leave while a request runs.
    for (auto* b : {signInButton.get(), createButton.get(), signOutButton.get(), deleteButton.get(),
                    confirmDeleteButton.get(), cancelDeleteButton.get()})
        if (b) b->interactable = !busy;
}

std::string SignInPopup::Explain(host::PasswordSignInError error, const std::string& detail, int language) {
    using E = host::PasswordSignInError;
    auto pick = [language](const char* en, const char* id) { return std::string(language ? id : en); };
    switch (error) {
        case E::None: return "";
        case E::WrongPassword: return pick("Wrong e-mail or password", "E-mail atau kata sandi salah");
        case E::AccountExists:
            return pick("This e-mail has an account already: sign in", "E-mail ini sudah punya akun: silakan masuk");
        case E::BadInput:
            return pick("Enter an e-mail address and a password of 8 or more characters",
                        "Masukkan alamat e-mail dan kata sandi minimal 8 karakter");
        case E::NoService: return pick("The game service is not set up", "Layanan game belum diatur");
        case E::Network: return pick("Internet connection is needed", "Membutuhkan koneksi internet");
        case E::Refused: break;
    }
    // Reached for Refused, the one case that shows the service's own detail text.
    return pick("The service refused: ", "Layanan menolak: ") + detail;
}

void SignInPopup::Send(bool create) {
    const std::string email = emailField ? emailField->text : "";
    const std::string password = passwordField ? passwordField->text : "";
    // Checked here first, so an obvious slip needs no round trip.
    if (email.find('@') == std::string::npos || password.size() < 8) {
        if (messageLabel) messageLabel->text = Explain(host::PasswordSignInError::BadInput, "", Language());
        return;
    }
    Say("Signing in...", "Sedang masuk...");
    SetBusy(true);
    Client().SignInWithPassword(email, password, create,
                                [self = host::Ref<SignInPopup>(this)](host::PasswordSignInError e, const std::string& detail) {
                                    if (!self) return;
                                    self->SetBusy(false);
                                    if (e == host::PasswordSignInError::None) {
                                        if (self->passwordField) self->passwordField->SetText("");
                                        if (self->panel) self->panel->SetActive(false);
                                        // no sign-in waited for this one: the account component learns of it here
                                        auto* account = GooglePlayGameServices::_Instance;
                                        // A prompted sign-in skips this, and so does an account
                                        // component already marked as authenticated, which needs
                                        // no second report of success.
                                        if (self->unprompted_ && account && !account->authenticated)
                                            account->SignIn(host::SignInStatus::Success);
                                        return;
                                    }
                                    if (self->messageLabel) self->messageLabel->text = Explain(e, detail, Language());
                                });
}
