// Timers and routines: named timer callbacks (once, repeating, cancelled by name) and
// timed routines written as C++20 coroutines that wait on game time between their steps.
#include "host/Object.h"
#include "host/Routine.h"
#include "host/Runtime.h"

#include <cstdio>
#include <string>

class Countdown : public host::Behaviour<Countdown> {
public:
    std::string log;

    void Start() override {
        // a repeating timer: first after 0.5 s, then every second
        InvokeRepeating("Tick", 0.5f, 1.0f, [this] { Note("tick"); });
        // a one-shot timer that ends the repeating one
        Invoke("Enough", 3.25f, [this] {
            CancelInvoke("Tick");
            Note("no more ticks");
        });
        StartCoroutine(ThreeTwoOne());
    }

    // A routine reads top to bottom as what happens over time.
    host::Routine ThreeTwoOne() {
        for (int n = 3; n > 0; --n) {
            Note(std::to_string(n));
            co_await host::Wait(1.0f);
        }
        Note("go");
        co_await host::EndOfFrame();  // after this frame has been drawn
        Note("first frame of the race drawn");
    }

private:
    void Note(const std::string& what) {
        std::printf("%5.2f s  %s\n", host::Time::time(), what.c_str());
        log += what + ";";
    }
};

int main() {
    host::Runtime rt;
    auto* c = rt.CreateObject("Countdown")->AddComponent<Countdown>();
    for (int i = 0; i < 5 * 50; ++i) rt.Step(0.02f);  // five seconds
    const std::string want = "3;tick;2;tick;1;tick;go;first frame of the race drawn;no more ticks;";
    if (c->log != want) std::printf("expected %s\n", want.c_str());
    return c->log == want ? 0 : 1;
}
