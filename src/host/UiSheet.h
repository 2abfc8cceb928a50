#pragma once
// A panel that stands in its place on the screen while the player's text is at 100 % and,
// with a larger text, leaves the screen for a sheet of its own: a popup (a dimmed backdrop
// with a UiModal) where the panel has the room to grow with the text. With a larger text
// the opener (a button on the screen) is shown and opens the sheet, and the close button
// on the panel is shown and closes it (as does the back key); at 100 % both are hidden
// and the panel is back in its place.
#include "host/Object.h"

namespace host {

class UiSheet : public Behaviour<UiSheet> {
public:
    Ref<GameObject> panel;
    Ref<GameObject> home;    // the panel's parent on the screen
    Ref<GameObject> sheet;   // the popup that holds it with a larger text (hidden until opened)
    Ref<GameObject> opener;  // shown with a larger text
    Ref<GameObject> closer;  // shown with a larger text

    void Open();
    void Close();

    void Start() override;
    void Update() override;

private:
    void Follow(bool large);
    bool large_ = false;
    bool known_ = false;
};

}  // namespace host
