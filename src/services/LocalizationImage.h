#pragma once
// Switches on the object of the current language (a picture with words in it, say). The
// other language's object is switched off, so exactly one shows whatever the scene's
// starting states were.
#include "host/Object.h"

#include <vector>

class LocalizationImage : public host::Behaviour<LocalizationImage> {
public:
    std::vector<host::Ref<host::GameObject>> localizedGO;  // indexed by language

    void SetGO(int index);

    void OnEnable() override;
    void OnDisable() override;
};
