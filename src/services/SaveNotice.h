#pragma once
// The notice at the top of the screen that tells the player a file of theirs could not be
// written: what failed, where, and what to do. It lives across scene loads, never takes a
// tap (the buttons under it stay usable) and follows the language.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <array>
#include <string>

class SaveNotice : public host::Behaviour<SaveNotice> {
public:
    std::array<std::string, 2> message;  // English, Indonesian
    host::Ref<host::Text> label;
    host::Ref<host::GameObject> panel;

    static host::Ref<SaveNotice> Instance;

    // Shows the notice (made the first time), in the current language.
    static void Show(const std::string& english, const std::string& indonesian);
    static void Hide();
    // The text shown now, or empty when hidden.
    static std::string Shown();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void ResetStatics() { Instance.reset(); }

private:
    void Refresh();
};
