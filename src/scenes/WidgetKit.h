#pragma once
// The widget kit every scene builder uses: rectangles, images, texts in both languages,
// icon and caption buttons, modal popups with their titles, keyboard and pad hints.
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace scenes {

// A rectangle anchored at one point of its parent.
host::GameObject* UiRect(host::Runtime& rt, const std::string& name, host::GameObject* parent, glm::vec2 anchor,
                         glm::vec2 pos, glm::vec2 size, glm::vec2 pivot = glm::vec2(0.5f));
// A rectangle covering its parent.
host::GameObject* UiFill(host::Runtime& rt, const std::string& name, host::GameObject* parent);
// An image of a sprite ("" a plain rectangle; shapes such as "panel", "circle", "bar"; icons).
host::Image* UiImage(host::GameObject* g, const std::string& sprite, glm::vec4 colour);
host::Text* UiText(host::GameObject* g, const std::string& text, int size,
                   host::TextAnchor align = host::TextAnchor::MiddleCenter, bool bold = true,
                   glm::vec4 colour = glm::vec4(1.0f));
// A text in both languages of the game. Every text a player reads is given as such a pair
// beside the code that builds its screen; the label follows the language switch.
struct Words {
    std::string en;  // English
    std::string id;  // Indonesian
};
// The pair as the screens' builders write it: T("PLAY", "MAIN").
inline Words T(const char* english, const char* indonesian) { return {english, indonesian}; }
host::Text* UiText(host::GameObject* g, const Words& text, int size,
                   host::TextAnchor align = host::TextAnchor::MiddleCenter, bool bold = true,
                   glm::vec4 colour = glm::vec4(1.0f));
// A text object filling `parent`.
host::Text* UiLabel(host::Runtime& rt, host::GameObject* parent, const std::string& text, int size,
                    host::TextAnchor align = host::TextAnchor::MiddleCenter, glm::vec4 colour = glm::vec4(1.0f));

struct IconButtonParts {
    host::Button* button = nullptr;
    host::Image* back = nullptr;  // the button's own graphic (takes the presses)
    host::Image* icon = nullptr;  // drawn over it, lets presses through
};
// A round or rounded button with an icon in its middle.
IconButtonParts UiIconButton(host::Runtime& rt, host::GameObject* parent, const std::string& name, glm::vec2 anchor,
                             glm::vec2 pos, glm::vec2 size, const std::string& backSprite, const std::string& icon,
                             float iconScale = 0.55f, glm::vec4 backColour = glm::vec4(0.05f, 0.07f, 0.1f, 0.5f));
// A wide button with an icon on its left and a caption.
host::Button* UiCaptionButton(host::Runtime& rt, host::GameObject* parent, const std::string& name, glm::vec2 pos,
                              glm::vec2 size, glm::vec4 colour, const std::string& icon, const std::string& caption);
host::Button* UiCaptionButton(host::Runtime& rt, host::GameObject* parent, const std::string& name, glm::vec2 pos,
                              glm::vec2 size, glm::vec4 colour, const std::string& icon, const Words& caption);

// Marks a button that goes ahead (play, buy, retry, accept): its ground is drawn in the
// player's palette's go colour (green, or blue in the colour-blind safe one).
host::Button* GoButton(host::Button* b);

// How much a centred popup card of `size` (drawn at `scale`) may grow with the player's
// text size and still stand whole in `room` (canvas units): up to 50 %, the largest text size.
float CardTextGrowth(glm::vec2 size, float scale, glm::vec2 room);

// A centred card (returned in `card`) on a dimmed, press-swallowing backdrop (returned): a
// modal popup (host::UiModal), over every widget while it is open. ClosesWith names the
// button the back key presses while it is the top popup.
host::GameObject* Popup(host::Runtime& rt, host::GameObject* parent, const std::string& name, glm::vec2 size,
                        host::GameObject** card);
void ClosesWith(host::GameObject* popup, host::Button* close);
// A popup's title in the accent colour, `y` above the card's centre.
host::Text* Title(host::Runtime& rt, host::GameObject* card, const std::string& text, float y, int size = 44);
host::Text* Title(host::Runtime& rt, host::GameObject* card, const Words& text, float y, int size = 44);
// Makes `popup` work with the keyboard and the gamepad: its buttons in Tab order, the first
// the main one, which gets a small label naming its key ("ENTER", the pad's "A"; hidden
// while the player uses a pointer).
void UiKeyboardPopup(host::Runtime& rt, host::GameObject* popup, const std::vector<host::Button*>& buttons,
                     const std::string& keyboardKey = "ENTER");
// A small key cap on `control` (at `anchor` of its rectangle, straddling the edge) that
// names the key the player's map gives `action` while the keyboard is in use, and its pad
// button while a pad is; hidden for a pointer.
void UiDeviceKeyCap(host::Runtime& rt, host::GameObject* control, const std::string& action,
                    glm::vec2 anchor = glm::vec2(0.5f, 1.0f));
// "ENTER" at `anchor`/`pos` of a run notice (the mission banner, the cabin notice), shown
// while the keyboard is in use: Enter presses the notice's button.
void UiNoticeKey(host::Runtime& rt, host::GameObject* notice, glm::vec2 anchor, glm::vec2 pos);
// Every button under `root` in the order it was built, leaving out the popups inside it
// (objects with their own keyboard focus group) and the buttons in `leaveOut`.
std::vector<host::Button*> UiButtonsUnder(host::GameObject* root, const std::vector<host::Button*>& leaveOut = {});

}  // namespace scenes
