// libFuzzer target: the record's text form (the cloud copy) and the save tool's description
// JSON on arbitrary bytes. Every input must either be refused with a message or give a
// record whose text and description read back to the same record; a record small enough
// for a save file must also survive the binary encoding unchanged.
#include "services/save/GameData.h"
#include "services/save/GameDataText.h"
#include "services/save/Nrbf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(const GameDataResult& r) {
    if (!r) {
        if (r.error.empty()) std::abort();  // a refusal always says why
        return;
    }
    const GameData& d = *r.record;
    // the text form keeps the entries, the description also the capacities and counters
    const GameDataResult text = GameDataText::FromJson(GameDataText::ToJson(d));
    if (!text) std::abort();
    if (GameDataText::ToJson(*text.record) != GameDataText::ToJson(d)) std::abort();
    const GameDataResult described = GameDataText::FromDescriptionText(GameDataText::DescribeText(d));
    if (!described || !(*described.record == d)) std::abort();
    if (nrbf::EncodedSize(d) > static_cast<size_t>(GameData::kMaxFileBytes)) return;
    const GameDataResult binary = nrbf::Decode(nrbf::Encode(d));
    if (!binary || !(*binary.record == d)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(GameDataText::FromJson(text));
    Check(GameDataText::FromDescriptionText(text));
    return 0;
}
