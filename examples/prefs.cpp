// Preferences: typed values under string keys, always read with a default, kept in one
// JSON file that is replaced whole on every change, so a crash never leaves half a file.
#include "host/PrefStore.h"
#include "host/Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main() {
    char folder[] = "/tmp/parapap-prefs-XXXXXX";
    if (!mkdtemp(folder)) return 1;

    host::Runtime::Options options;
    options.configDir = folder;  // a player's game uses $XDG_CONFIG_HOME/parapap
    {
        host::Runtime rt(options);
        host::PrefStore& prefs = rt.prefs();
        std::printf("first start: Steer = %d (the default given here)\n", prefs.GetInt("Steer", 0));
        prefs.SetInt("Steer", 2);
        prefs.SetFloat("MissionProgress", 0.25f);
        prefs.SetString("LastMission", "2026-03-02T09:30:00");
        prefs.SetInt("FinishTut", 1);
        prefs.DeleteKey("FinishTut");  // presence flags are tested with HasKey
    }

    std::ifstream in(std::filesystem::path(folder) / host::PrefStore::kFileName);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    std::printf("the file:\n%s\n", file.c_str());

    // a later start reads what the last one stored
    host::Runtime rt(options);
    host::PrefStore& prefs = rt.prefs();
    const int steer = prefs.GetInt("Steer", 0);
    const float progress = prefs.GetFloat("MissionProgress", 0.0f);
    const bool tutorial = prefs.HasKey("FinishTut");
    std::printf("next start: Steer = %d, MissionProgress = %.2f, FinishTut %s\n", steer,
                static_cast<double>(progress), tutorial ? "present" : "absent");

    std::filesystem::remove_all(folder);
    return steer == 2 && progress == 0.25f && !tutorial ? 0 : 1;
}
