// The text field: focus by tap, typed text, Backspace over multi-byte characters, the
// password mask, the e-mail field's refusal of spaces, the length limit and Tab.
#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiInputField.h"

#include <gtest/gtest.h>

using host::InputField;

namespace {

class InputFieldTest : public ::testing::Test {
protected:
    // The label is a child object. The field writes what is shown into it, with mask and caret,
    // while its own text keeps the plain value.
    InputField* MakeField(const std::string& name, glm::vec2 pos, InputField::ContentType type) {
        host::GameObject* g = rt.CreateObject(name, canvas);
        auto* r = g->AddComponent<host::RectTransform>();
        r->anchoredPosition = pos;
        r->sizeDelta = {300, 50};
        g->AddComponent<host::Image>();
        auto* f = g->AddComponent<InputField>();
        f->contentType = type;
        f->textComponent = rt.CreateObject("Text", g)->AddComponent<host::Text>();
        return f;
    }
    // Input is queued before the Step and the key let go after it, so calls in a row count as
    // separate key presses.
    void Frame(const std::string& typed = "", const std::string& key = "") {
        if (!typed.empty()) rt.input.TypeText(typed);
        if (!key.empty()) rt.input.PressKey(key);
        rt.Step(0.02f);
        if (!key.empty()) rt.input.ReleaseKey(key);
    }
    host::Runtime rt;
    // Built from rt, so rt must be declared above it: members are initialised in the order of
    // their declaration.
    host::GameObject* canvas = [this] {
        host::GameObject* c = rt.CreateObject("Canvas");
        c->AddComponent<host::Canvas>();
        return c;
    }();
};

TEST_F(InputFieldTest, TypingGoesToTheTappedFieldOnly) {
    // The fields are 50 high and 120 apart, so they do not overlap and a tap can meet only one.
    InputField* email = MakeField("email", {0, 60}, InputField::ContentType::Email);
    InputField* password = MakeField("password", {0, -60}, InputField::ContentType::Password);
    email->next = password;
    rt.Step(0.02f);
    Frame("ignored");  // nothing focused yet
    EXPECT_EQ(email->text, "");

    rt.ui().Tap(email->gameObject());
    Frame("ana @ex.com");
    EXPECT_EQ(email->text, "ana@ex.com") << "no spaces in an e-mail address";
    EXPECT_EQ(email->textComponent->text, "ana@ex.com|");

    Frame("", "Tab");
    EXPECT_TRUE(password->isFocused());
    // The ä takes two bytes in UTF-8, so the result has five characters in six bytes and must show
    // five marks.
    Frame("päss\t1");
    EXPECT_EQ(password->text, "päss1") << "control characters are left out";
    EXPECT_EQ(password->textComponent->text, "*****|") << "one dot a character, not a byte";
    // Three presses take away 1, s and s.
    Frame("", "Backspace");
    Frame("", "Backspace");
    Frame("", "Backspace");
    EXPECT_EQ(password->text, "pä") << "Backspace removes whole characters";
    EXPECT_EQ(email->text, "ana@ex.com");
    EXPECT_EQ(email->textComponent->text, "ana@ex.com") << "no caret once the focus has moved";

    password->gameObject()->SetActive(false);
    // AnyFocused is static and answers for all fields together.
    EXPECT_FALSE(InputField::AnyFocused()) << "a hidden field loses the focus";
}

TEST_F(InputFieldTest, LimitAndSubmit) {
    InputField* f = MakeField("name", {0, 0}, InputField::ContentType::Standard);
    f->characterLimit = 4;
    int submitted = 0;
    f->onSubmit = [&] { ++submitted; };
    rt.Step(0.02f);
    f->Focus();
    Frame("abcdef");
    // Text over the limit is cut, not refused as a whole.
    EXPECT_EQ(f->text, "abcd");
    Frame("", "Return");
    EXPECT_EQ(submitted, 1);
}

}  // namespace
