#pragma once
// The desktop sign-in popup of the game-services account: e-mail and password fields, sign
// in or create an account, and the reason in the current language when it does not work.
// It opens when the game-services client needs the player's e-mail and password, and a
// close ends that sign-in as cancelled. Opened while signed in, it shows the account:
// sign out, or delete the account and all its data after a confirmation with the password.
#include "host/Object.h"
#include "host/PlayGames.h"
#include "host/UiInputField.h"
#include "host/UiWidgets.h"

class SignInPopup : public host::Behaviour<SignInPopup> {
public:
    host::Ref<host::GameObject> panel;
    host::Ref<host::InputField> emailField;
    host::Ref<host::InputField> passwordField;
    host::Ref<host::Text> messageLabel;
    host::Ref<host::Button> signInButton;
    host::Ref<host::Button> createButton;
    // the signed-in account's view
    host::Ref<host::Text> accountLabel;
    host::Ref<host::Button> signOutButton;
    host::Ref<host::Button> deleteButton;
    // the deletion's confirmation
    host::Ref<host::Button> confirmDeleteButton;
    host::Ref<host::Button> cancelDeleteButton;

    enum class View { SignIn, Account, ConfirmDelete };

    void Open();
    void Close();  // the player gave up: the pending sign-in fails as cancelled
    void SignIn();
    void CreateAccount();
    bool IsOpen() const;
    View view() const { return view_; }

    // The account button: the account when signed in, otherwise the sign-in.
    void OpenAccount();
    void SignOut();
    void AskDelete();      // shows the confirmation
    void ConfirmDelete();  // deletes with the password typed in the confirmation
    void CancelDelete();

    // The message shown for a refusal.
    static std::string Explain(host::PasswordSignInError error, const std::string& detail, int language);

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics() { current_ = nullptr; }

private:
    static SignInPopup* current_;
    void Send(bool create);
    void Say(const char* english, const char* indonesian, const std::string& tail = "");
    void SetBusy(bool busy);
    void Show(View view);
    View view_ = View::SignIn;
    bool unprompted_ = false;  // opened by the player, not by a sign-in that waits
};
