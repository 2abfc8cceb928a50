/*
 * Edits one line of UTF-8 text and keeps track of which field has the focus. All fields share one
 * focus slot, and Update feeds typed text and keys to the field in it. Each edit or focus change
 * ends in Refresh, which writes what Shown returns to the label.
 */
#include "host/UiInputField.h"

#include "host/Runtime.h"

namespace host {
namespace {

// Characters of a UTF-8 text (a lead byte and its continuation bytes count once).
size_t Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

}  // namespace

Ref<InputField>& InputField::FocusSlot() {
    static Ref<InputField> focused;
    return focused;
}

InputField* InputField::Focused() {
    InputField* f = FocusSlot().get();
    // A field still in the slot but no longer active counts as not focused.
    return f && f->isActiveAndEnabled() ? f : nullptr;
}

bool InputField::isFocused() const { return Focused() == this; }

void InputField::Focus() {
    if (!interactable) return;
    // The old field is read before the slot changes and redrawn after it, because Shown asks who
    // has the focus when it adds the cursor bar.
    InputField* before = Focused();
    FocusSlot() = this;
    if (before && before != this) before->Refresh();
    Refresh();
}

void InputField::Unfocus() {
    if (FocusSlot().get() == this) FocusSlot() = nullptr;
    Refresh();
}

void InputField::OnPointerClick(const PointerEventData&) { Focus(); }

void InputField::Type(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length: 0xC3 starts a two-byte character. A stray continuation
        // byte is taken as one byte, so the loop still moves on.
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + len > utf8.size()) break;
        const std::string ch = utf8.substr(i, len);
        i += len;
        if (len == 1 && (lead < 0x20 || lead == 0x7F)) continue;
        if (contentType == ContentType::Email && ch == " ") continue;
        if (characterLimit && Characters(text) >= characterLimit) break;
        text += ch;
    }
    Refresh();
}

void InputField::Backspace() {
    if (text.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a two-byte character goes in one
    // press.
    size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.erase(cut);
    Refresh();
}

void InputField::SetText(const std::string& value) {
    // Set text skips the filters and the character limit that Type applies.
    text = value;
    Refresh();
}

std::string InputField::Shown() const {
    if (text.empty() && !isFocused()) return placeholder;
    std::string shown = contentType == ContentType::Password ? std::string(Characters(text), '*') : text;
    if (isFocused()) shown += "|";
    return shown;
}

void InputField::Refresh() {
    if (textComponent) textComponent->text = Shown();
}

void InputField::Update() {
    if (!isFocused()) return;
    const Input& input = Runtime::Current().input;
    if (!input.typedText().empty()) Type(input.typedText());
    if (input.GetKeyDown("Backspace")) Backspace();
    if (input.GetKeyDown("Tab") && next && next->isActiveAndEnabled()) {
        // Returning here keeps a Return pressed in the same frame from submitting the field just
        // left.
        next->Focus();
        return;
    }
    if ((input.GetKeyDown("Return") || input.GetKeyDown("Keypad Enter")) && onSubmit) {
        // The copy keeps the function alive if the call destroys this field or replaces onSubmit.
        auto submit = onSubmit;  // it may close the field's panel
        submit();
    }
}

void InputField::OnDisable() {
    if (FocusSlot().get() == this) FocusSlot() = nullptr;
}

void InputField::OnDestroy() {
    if (FocusSlot().get() == this) FocusSlot() = nullptr;
}

}  // namespace host
