#pragma once
// The garage's first-start credit while the run scene is the game's first scene (the rule
// is MemoryManager::PayStartCredit's): pays it once the scene starts.
#include "host/Object.h"

class FirstStartCredit : public host::Behaviour<FirstStartCredit> {
public:
    void Start() override;
};
