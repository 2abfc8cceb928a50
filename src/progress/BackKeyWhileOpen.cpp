/*
 * Enabling gives the back key to `close`; disabling passes it on to `after` only if `close` still
 * holds it, so a button registered in between keeps it.
 */
#include "progress/BackKeyWhileOpen.h"

#include "driving/AndroidBackButtonHandler.h"

void BackKeyWhileOpen::OnEnable() { AndroidBackButtonHandler::RegisterActionButton(close.get()); }

void BackKeyWhileOpen::OnDisable() {
    if (AndroidBackButtonHandler::ActionButton.get() == close.get() && after)
        AndroidBackButtonHandler::RegisterActionButton(after.get());
}
