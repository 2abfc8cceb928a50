#include "world/TutorialManager.h"

bool TutorialManager::finishTut = true;

void TutorialManager::Start() { finishTut = true; }

void TutorialManager::ResetStatics() { finishTut = true; }
