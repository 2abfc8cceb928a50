/*
 * Turns a back key press into one action: Update filters the key, then BackAction closes the top
 * popup or clicks the shared target button. Awake and RegisterActionButton write the same static
 * target, so the latest write wins.
 */
#include "driving/AndroidBackButtonHandler.h"

#include "host/Adverts.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "host/UiModal.h"

host::Ref<host::Button> AndroidBackButtonHandler::ActionButton;
long long AndroidBackButtonHandler::pressedFrame_ = -1;
const host::StaticReset kStatics("AndroidBackButtonHandler", &AndroidBackButtonHandler::ResetStatics);

void AndroidBackButtonHandler::Awake() { ActionButton = defaultButton; }

void AndroidBackButtonHandler::Update() {
    host::Runtime& rt = host::Runtime::Current();
    if (!rt.input.GetKeyDown(kBackKey) || pressedFrame_ == rt.frameCount()) return;
    if (rt.adverts().FullScreenShown()) return;  // the advert on screen answers the back key
    // Stored before acting, so another handler updating in the same frame finds its own frame
    // number here and returns.
    pressedFrame_ = rt.frameCount();
    BackAction();
}

void AndroidBackButtonHandler::RegisterActionButton(host::Button* btn) { ActionButton = btn; }

bool AndroidBackButtonHandler::BackAction() {
    // the top popup closes first, whatever was registered meanwhile
    if (host::UiModal::CloseTop()) return true;
    host::Button* b = ActionButton.get();
    return b && b->Click();
}

void AndroidBackButtonHandler::ResetStatics() {
    ActionButton = nullptr;
    pressedFrame_ = -1;
}
