#pragma once
// The Controls page: every action of the run with its keys and its pad buttons. A press of
// an action's key (or pad) button waits for the next key (or pad button): Escape (the pad's
// B) cancels; a key that another action holds shows the conflict, and the player moves it
// (the other action loses it) or keeps it where it was. RESET brings back the default map.
// Every change is stored at once.
#include "host/ControlBindings.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>
#include <vector>

class ControlsPage : public host::Behaviour<ControlsPage> {
public:
    struct Row {
        std::string action;
        host::Ref<host::Text> keys;  // the keyboard button's text
        host::Ref<host::Text> pads;  // the pad button's text
    };
    std::vector<Row> rows;
    host::Ref<host::Text> status;         // what the page waits for, or the conflict
    host::Ref<host::GameObject> conflict;  // the move / keep buttons, shown with a conflict

    // The page waits for the next key (or pad button) for `action`.
    void Listen(const std::string& action, host::BindingDevice device);
    // The pending key moves to the waiting action; or stays where it was.
    void MoveConflicting();
    void KeepConflicting();
    void ResetToDefaults();
    // Relabels every row and the status line in the current language.
    void Refresh();

    bool listening() const { return !action_.empty() && pending_.empty(); }
    const std::string& pending() const { return pending_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Assign(const std::string& input);
    void Say(const std::string& english, const std::string& indonesian);

    std::string action_;   // the action waiting for an input, empty when none
    host::BindingDevice device_ = host::BindingDevice::Keyboard;
    std::string pending_;  // an input another action holds, waiting for the player's answer
};
