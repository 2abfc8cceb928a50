// libFuzzer target: the replay reader on arbitrary bytes. Every input must either be
// refused with a message or give a replay whose own file reads back to the same replay;
// the sanitizers catch any read outside the input, any leak and any undefined behaviour.
#include "replay/Replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto r = replay::Replay::Decode(std::span<const uint8_t>(data, size), &error);
    if (!r) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const auto again = replay::Replay::Decode(r->Encode(), &error);
    if (!again) std::abort();
    // NaN never passes the reader, so equality is exact
    if (!(*again == *r)) std::abort();
    return 0;
}
