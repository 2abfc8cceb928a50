/*
 * Registers the game's scenes with the runtime and builds the start scene by handing over to the
 * splash builder.
 */
#include "scenes/StartScene.h"

#include "scenes/MenuScene.h"
#include "scenes/RunScene.h"
#include "scenes/SplashScene.h"

namespace scenes {

void BuildStartScene(host::Runtime& rt) { BuildSplashScene(rt); }

void RegisterScenes(host::Runtime& rt) {
    rt.RegisterScene(kSplashSceneName, kSplashSceneBuildIndex, BuildStartScene);
    RegisterMenuScene(rt);
    RegisterRunScene(rt);
}
}  // namespace scenes
