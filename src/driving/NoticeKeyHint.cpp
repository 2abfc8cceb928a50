/*
 * Shows the label only while the keyboard was used last.
 */
#include "driving/NoticeKeyHint.h"

#include "host/Runtime.h"

void NoticeKeyHint::Update() {
    if (label) label->SetActive(host::Runtime::Current().input.lastDevice == host::InputDevice::Keyboard);
}
