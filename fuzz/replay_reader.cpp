// libFuzzer target: the replay reader on arbitrary bytes. Every input must either be
// refused with a message or give a replay whose own file reads back to the same replay;
// the sanitizers catch any read outside the input, any leak and any undefined behaviour.
// Each input is read twice: as a whole file, and as what a file's compressed part inflates
// to (deflated and sealed here), so the fields and events are fuzzed behind the checksum
// and the deflate stream too.
#include "replay/Replay.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(std::span<const uint8_t> bytes) {
    std::string error;
    const auto r = replay::Replay::Decode(bytes, &error);
    if (!r) {
        if (error.empty()) std::abort();  // a refusal always says why
        return;
    }
    const auto again = replay::Replay::Decode(r->Encode(), &error);
    if (!again) std::abort();
    // NaN never passes the reader, so equality is exact
    if (!(*again == *r)) std::abort();
}

// A file of the current format whose compressed part inflates to `body`.
std::vector<uint8_t> Sealed(const uint8_t* body, size_t size) {
    std::vector<uint8_t> out = {'P', 'P', 'R', 'P', replay::Replay::kFormat};
    for (uint64_t v = size;; v >>= 7) {
        out.push_back(static_cast<uint8_t>((v & 0x7f) | (v > 0x7f ? 0x80 : 0)));
        if (v <= 0x7f) break;
    }
    uLongf packed = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> z(packed);
    if (compress2(z.data(), &packed, body, static_cast<uLong>(size), 1) != Z_OK) std::abort();
    out.insert(out.end(), z.begin(), z.begin() + static_cast<long>(packed));
    const uint64_t sum = replay::Fnv(replay::kFnvBasis, out.data(), out.size());
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(sum >> (8 * i)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(std::span<const uint8_t>(data, size));
    if (size <= replay::Replay::kMaxBytes / 2) Check(Sealed(data, size));
    return 0;
}
