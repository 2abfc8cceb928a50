// The desktop module's entry point (see app/DesktopLoader.h): the window run, with the
// engine and the game found in the program that opened the module.
#include "app/DesktopLoader.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) int parapap_run_desktop_game(const app::Options& common,
                                                                               const app::RunOptions& run,
                                                                               const app::DesktopRunOptions& desktop) {
    return app::RunDesktopGame(common, run, desktop);
}

// the loader's function type and this one stay the same
static_assert(std::is_same_v<decltype(&parapap_run_desktop_game), app::DesktopEntry>);
