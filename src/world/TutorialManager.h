#pragma once
// The guided first run of each mode. Until the lessons exist every mode's tutorial
// counts as finished.
#include "host/Object.h"

class TutorialManager : public host::Behaviour<TutorialManager> {
public:
    static bool finishTut;
    static bool FinishTut() { return finishTut; }

    void Start() override;

    static void ResetStatics();
};
