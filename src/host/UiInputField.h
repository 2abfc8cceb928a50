#pragma once
// A one-line text field: a tap focuses it; while focused it takes the text typed on the
// keyboard (Backspace removes the last character, Tab moves to the next field, Return
// submits) and shows it in its label, a password as dots. One field has the focus at a
// time; a field that goes inactive loses it.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <functional>
#include <string>

namespace host {

class InputField : public Behaviour<InputField>, public IPointerClickHandler {
public:
    enum class ContentType { Standard, Email, Password };

    std::string text;
    std::string placeholder;  // shown while the field is empty and not focused
    ContentType contentType = ContentType::Standard;
    size_t characterLimit = 0;  // in characters; 0: no limit
    bool interactable = true;
    Ref<Text> textComponent;    // shows the text
    Ref<InputField> next;       // Tab moves here
    std::function<void()> onSubmit;  // Return

    void Focus();
    void Unfocus();
    bool isFocused() const;
    static InputField* Focused();
    static bool AnyFocused() { return Focused() != nullptr; }

    // Adds typed UTF-8 text as the keyboard would (control characters and, in an e-mail
    // field, spaces are left out; the limit holds).
    void Type(const std::string& utf8);
    void Backspace();
    void SetText(const std::string& value);
    // What the label shows for the current text.
    std::string Shown() const;

    void OnPointerClick(const PointerEventData& data) override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Refresh();
    static Ref<InputField>& FocusSlot();
};

}  // namespace host
