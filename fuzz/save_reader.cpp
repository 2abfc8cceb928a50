// libFuzzer target: the save-file reader on arbitrary bytes. Every input must either be
// refused with a message or give a record that survives another round trip unchanged,
// and the straight path for the reference layout must agree with the general reader;
// the sanitizers catch any read outside the input, any leak and any undefined behaviour.
#include "services/save/GameData.h"
#include "services/save/Nrbf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const GameDataResult r = GameData::FromBytes(bytes);
    const GameDataResult general = nrbf::DecodeGeneral(bytes);
    if (r.record != general.record) std::abort();
    if (!r) {
        if (r.error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const GameDataResult again = GameData::FromBytes(GameData::ToBytes(*r.record));
    if (!again || !(*again.record == *r.record)) std::abort();
    return 0;
}
