/*
 * Passes scene changes and quitting on to the runtime, keeping no state.
 */
#include "progress/SceneNavigationManager.h"

#include "host/Runtime.h"

void SceneNavigationManager::LoadScene(int index) { host::Runtime::Current().LoadScene(index); }

void SceneNavigationManager::Quit() { host::Runtime::Current().Quit(); }
