// Events: a multicast event that listeners join and leave by their own identity. A raise
// calls the listeners present at that moment, so a listener may leave during the raise.
#include "host/Event.h"

#include <cstdio>
#include <string>

// What a horn press tells whoever listens.
struct Horn {
    host::Event<const std::string&> onParapap;  // raised with the tune's name
};

struct Kid {
    std::string name;
    int cheers = 0;
    void Listen(Horn& horn) {
        horn.onParapap.Add(this, [this](const std::string& tune) {
            ++cheers;
            std::printf("%s cheers for %s\n", name.c_str(), tune.c_str());
        });
    }
    void StopListening(Horn& horn) { horn.onParapap.Remove(this); }
};

int main() {
    Horn horn;
    Kid ana{"Ana"}, budi{"Budi"};
    ana.Listen(horn);
    budi.Listen(horn);
    horn.onParapap.Raise("Par_1");  // both hear it

    budi.StopListening(horn);
    horn.onParapap.Raise("Par_2");  // only Ana

    // A listener that leaves while it is being called: it hears this raise, not the next.
    int once = 0;
    horn.onParapap.Add(&once, [&](const std::string&) {
        ++once;
        horn.onParapap.Remove(&once);
    });
    horn.onParapap.Raise("Par_3");
    horn.onParapap.Raise("Par_4");

    std::printf("Ana %d, Budi %d, the one-time listener %d\n", ana.cheers, budi.cheers, once);
    return ana.cheers == 4 && budi.cheers == 1 && once == 1 ? 0 : 1;
}
