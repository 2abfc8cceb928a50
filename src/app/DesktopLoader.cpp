/*
 * Looks for the desktop module in two places, opens it and passes the run's options to its entry
 * point, whose exit code becomes the result; the first candidate that both opens and has the entry
 * is used.
 */
#include "app/DesktopLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef PARAPAP_INSTALLED_MODULE_DIR
#define PARAPAP_INSTALLED_MODULE_DIR "../lib/parapap"
#endif

namespace app {
namespace fs = std::filesystem;

int RunDesktopGameFromModule(const Options& common, const RunOptions& run, const DesktopRunOptions& desktop) {
    std::error_code ec;
    const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const fs::path beside = exeDir / kDesktopModuleName;
    // An absolute PARAPAP_INSTALLED_MODULE_DIR replaces exeDir here; the relative default is
    // folded as text, so a program in /opt/bin looks in /opt/lib/parapap.
    const fs::path installed = (exeDir / PARAPAP_INSTALLED_MODULE_DIR / kDesktopModuleName).lexically_normal();
    std::string errors;
    for (const fs::path& path : {beside, installed}) {
        // An absent file adds nothing to errors, so the final message gives details only for
        // modules that were found but could not be used.
        if (!fs::is_regular_file(path, ec)) continue;
        // never closed: the display and sound libraries keep threads and exit handlers
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            errors += std::string("; ") + dlerror();
            continue;
        }
        const auto entry = reinterpret_cast<DesktopEntry>(dlsym(module, kDesktopEntryName));
        if (!entry) {
            errors += "; " + path.string() + " has no " + kDesktopEntryName;
            continue;
        }
        return entry(common, run, desktop);
    }
    std::fprintf(stderr, "parapap: no window: the desktop module %s is not beside the program nor in %s%s\n",
                 kDesktopModuleName, installed.parent_path().c_str(), errors.c_str());
    return 1;
}

}  // namespace app
