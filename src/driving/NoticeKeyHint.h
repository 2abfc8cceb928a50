#pragma once
// The name of the key that presses a run notice's button ("ENTER"), shown while the
// keyboard is the device in use.
#include "host/Object.h"

class NoticeKeyHint : public host::Behaviour<NoticeKeyHint> {
public:
    host::Ref<host::GameObject> label;
    void Update() override;
};
