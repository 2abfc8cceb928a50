#pragma once
// A text field's placeholder in the language in use, now and after every switch.
#include "host/Object.h"
#include "host/UiInputField.h"

#include <string>

class PlaceholderFollower : public host::Behaviour<PlaceholderFollower> {
public:
    host::Ref<host::InputField> field;
    std::string english;
    std::string indonesian;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(int language);
};
