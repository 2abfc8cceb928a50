#pragma once
// A marker that disappears for good after the first click of a button wired to it (`btn`),
// remembered under `prefsKey`.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>

class PrefBasedElement : public host::Behaviour<PrefBasedElement> {
public:
    host::Ref<host::Button> btn;
    std::string prefsKey;
    host::Ref<host::GameObject> go;

    void OnEnable() override;
    void OnDisable() override;  // drops every run-time listener of the button
};
