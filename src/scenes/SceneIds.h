#pragma once
// The game's scenes by build number and name, as Runtime::LoadScene and the input
// scripts' wait-scene know them.
namespace scenes {

inline constexpr int kSplashSceneBuildIndex = 0;
inline constexpr const char* kSplashSceneName = "Start";
inline constexpr int kMenuSceneBuildIndex = 1;
inline constexpr const char* kMenuSceneName = "Menu";
inline constexpr int kRunSceneBuildIndex = 2;
inline constexpr const char* kRunSceneName = "Run";

}  // namespace scenes
