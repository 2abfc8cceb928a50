#include "host/StaticResets.h"

#include <utility>

namespace host {

namespace {
struct Entry {
    std::string owner;
    void (*reset)();
};
// built at first use: the registrations run while the program's statics are initialised
std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

StaticReset::StaticReset(const char* owner, void (*reset)()) { Registry().push_back({owner, reset}); }

void StaticReset::ResetAll() {
    for (const Entry& e : Registry()) e.reset();
}

std::vector<std::string> StaticReset::Owners() {
    std::vector<std::string> out;
    for (const Entry& e : Registry()) out.push_back(e.owner);
    return out;
}

}  // namespace host
