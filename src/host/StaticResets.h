#pragma once
// One list of the resets of the game's statics: the Instance references, the static events
// and the run state. Each class registers its reset beside its statics, in its own source
// file:
//     const host::StaticReset kStatics("UIManager", &UIManager::ResetStatics);
// A runtime made while no other runtime exists runs every reset once, before anything is
// built in it, so a game, a replay check and every test start from a clean state; a
// runtime made inside another (a scratch runtime, a remade test runtime) leaves the
// statics of the one around it alone.
#include <string>
#include <vector>

namespace host {

class StaticReset {
public:
    // Registers `reset` under `owner` (the class whose statics it resets). Meant for
    // objects of static storage duration.
    StaticReset(const char* owner, void (*reset)());
    StaticReset(const StaticReset&) = delete;
    StaticReset& operator=(const StaticReset&) = delete;

    // Runs every registered reset, in the order they were registered.
    static void ResetAll();
    // The owners of the registered resets, in that order.
    static std::vector<std::string> Owners();
};

}  // namespace host
