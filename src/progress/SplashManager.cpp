/*
 * Start() and LoadScene() may run in either order, since allowed_ carries an early permission into
 * the load.
 */
#include "progress/SplashManager.h"

void SplashManager::Start() {
    asyncLoad = host::Runtime::Current().LoadSceneAsync(kMenuScene);
    asyncLoad->allowSceneActivation = allowed_;
}

void SplashManager::LoadScene() {
    allowed_ = true;
    if (asyncLoad) asyncLoad->allowSceneActivation = true;
}
