// The account in the sign-in popup, as a player uses it from the menu against a real
// parapap-server: signing out, and deleting the account after a confirmation.
#include "common/ServiceFixture.h"

#include "host/PrefStore.h"
#include "host/Ui.h"
#include "scenes/ServiceScreens.h"
#include "services/GameServices.h"
#include "services/GooglePlayGameServices.h"
#include "services/SignInPopup.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

// Each test drives the popup by object names through taps and typed text, then checks the result
// in the client, in the static login state or at the server. The statics of GameServices are reset
// before and after, since they outlive a runtime.
class SignInPopupTest : public testing_common::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        GameServices::ResetStatics();
        rt.RegisterScene("Start", 0, [](host::Runtime&) {});
        // The builder runs when the scene is loaded, so preferences set before LoadScene are in
        // place by then.
        rt.RegisterScene("Menu", 1, [](host::Runtime& r) {
            host::GameObject* canvas = r.CreateObject("Canvas");
            canvas->AddComponent<host::Canvas>();
            scenes::BuildServiceScreens(r, canvas);
        });
    }
    void TearDown() override { GameServices::ResetStatics(); }

    void Tap(const std::string& name) {
        host::GameObject* g = rt.Find(name);
        ASSERT_NE(g, nullptr) << name << " is not on screen";
        // Tap returns the object that took the tap, so this also fails when something else lies
        // over the button.
        EXPECT_EQ(rt.ui().Tap(g), g) << name << " did not take the tap";
        rt.Step(0.02f);
    }
    void Type(const std::string& field, const std::string& text) {
        // The tap gives the field the focus; typed text goes to whatever has it.
        Tap(field);
        rt.input.TypeText(text);
        rt.Step(0.02f);
    }
    // Looked up again on each call. It needs the Menu scene loaded, because the result is
    // dereferenced without a check.
    SignInPopup& Popup() { return *rt.Find("GameServices")->GetComponent<SignInPopup>(); }
    std::string Message() { return Popup().messageLabel->text; }
    // Sets the language, loads the menu, waits for the popup to appear by itself and creates a new
    // account. Each test uses its own address.
    void SignInFromTheMenu(const std::string& email, int language) {
        rt.prefs().SetInt("Localization", language);
        rt.LoadScene("Menu");
        ASSERT_TRUE(StepUntil([&] { return rt.Find("SignInPopup") != nullptr; }));
        Type("sign-in-email", email);
        Type("sign-in-password", "long enough");
        Tap("sign-in-create");
        // The server's answer arrives some frames later, so the test steps until the login shows.
        ASSERT_TRUE(StepUntil([&] { return GooglePlayGameServices::LoggedIn(); }));
    }
    // Asks the server over a separate connection whether the password still opens the account: 200
    // if it does, 401 once the account is deleted. The game's own session is not touched.
    int SignInStatus(const std::string& email) {
        auto c = server->Client();
        return testing_common::PostForm(c, "/accounts/signin", {{"email", email}, {"password", "long enough"}}).first;
    }
};

TEST_F(SignInPopupTest, TheAccountButtonShowsTheAccountAndSignsOut) {
    SignInFromTheMenu("out@example.com", 0);
    Tap("services-account");
    ASSERT_NE(rt.Find("SignInPopup"), nullptr);
    EXPECT_EQ(Popup().view(), SignInPopup::View::Account);
    EXPECT_EQ(Popup().accountLabel->text, "Signed in as out@example.com");
    EXPECT_EQ(rt.Find("sign-in-email"), nullptr) << "no sign-in fields while signed in";
    Tap("sign-in-sign-out");
    // The sign-in lives in three places, the client, the static login state and the token file,
    // and signing out must clear all three.
    EXPECT_FALSE(client->IsAuthenticated());
    EXPECT_FALSE(GooglePlayGameServices::LoggedIn());
    EXPECT_FALSE(std::filesystem::exists(tokenFile())) << "the token is forgotten";
    EXPECT_EQ(Popup().view(), SignInPopup::View::SignIn);
    EXPECT_EQ(SignInStatus("out@example.com"), 200) << "signing out keeps the account";
}

// Goes through the three ways out of the confirmation: cancel, a wrong password and the right one.
// The first two must leave the account as it was.
TEST_F(SignInPopupTest, DeletingTheAccountAsksForThePasswordFirst) {
    SignInFromTheMenu("gone@example.com", 1);  // in Indonesian
    Tap("services-account");
    Tap("sign-in-delete");
    EXPECT_EQ(Popup().view(), SignInPopup::View::ConfirmDelete);
    EXPECT_NE(Message().find("tidak bisa dibatalkan"), std::string::npos) << Message();
    Tap("sign-in-delete-cancel");
    EXPECT_EQ(Popup().view(), SignInPopup::View::Account);
    EXPECT_EQ(SignInStatus("gone@example.com"), 200) << "kept it";

    Tap("sign-in-delete");
    Type("sign-in-password", "not the password");
    Tap("sign-in-delete-confirm");
    ASSERT_TRUE(StepUntil([&] { return Message() == "Kata sandi salah"; })) << Message();
    // A refused deletion does not sign the player out, so another try can follow at once.
    EXPECT_TRUE(client->IsAuthenticated());

    Type("sign-in-password", "long enough");
    Tap("sign-in-delete-confirm");
    // The client losing its session is the sign that the deletion went through; the message and
    // the server are checked after it.
    ASSERT_TRUE(StepUntil([&] { return !client->IsAuthenticated(); }));
    EXPECT_EQ(Message(), "Akun dan semua datanya sudah dihapus");
    EXPECT_EQ(SignInStatus("gone@example.com"), 401) << "the account is gone";
    EXPECT_FALSE(GooglePlayGameServices::LoggedIn());
}

}  // namespace
