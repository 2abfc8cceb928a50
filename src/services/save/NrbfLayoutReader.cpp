/*
 * Matches a stream byte by byte against one fixed layout and picks up the record's values on the
 * way. The cursor moves forward through header, class records, list objects, arrays and bus
 * entries, and the object ids must be consecutive in that order. Decode tries this first; on a
 * mismatch it starts again with the general reader from the first byte, so a half-filled record is
 * dropped and every error message comes from there.
 */
#include "services/save/Nrbf.h"
#include "services/save/NrbfFormat.h"

#include <cstring>
#include <string_view>

// Fast path: a stream laid out exactly as the reference serialiser lays out this record
// (every save the game writes) is read straight through. At the first byte that differs
// the general reader (NrbfReader.cpp) takes over, so this path decides nothing on its own.

namespace nrbf {

namespace {

class LayoutReader {
public:
    explicit LayoutReader(std::span<const uint8_t> in) : p_(in.data()), end_(in.data() + in.size()) {}

    bool Read(GameData& out);

private:
    bool Byte(uint8_t v) {
        if (p_ == end_ || *p_ != v) return false;
        ++p_;
        return true;
    }
    bool Is(int32_t v) {
        int32_t x;
        return Int(x) && x == v;
    }
    bool Int(int32_t& v) {
        if (end_ - p_ < 4) return false;
        std::memcpy(&v, p_, 4);
        p_ += 4;
        return true;
    }
    bool Flag(bool& v) {
        if (p_ == end_ || *p_ > 1) return false;
        v = *p_++ != 0;
        return true;
    }
    // A length-prefixed string with exactly this text.
    bool Text(std::string_view s) {
        // The length comes seven bits at a time, lowest first, with the high bit set while more
        // follow: 200 bytes of text give 0xC8, 0x01.
        size_t n = s.size();
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            if (!Byte(b)) return false;
        } while (n);
        if (static_cast<size_t>(end_ - p_) < s.size() || std::memcmp(p_, s.data(), s.size()) != 0) return false;
        p_ += s.size();
        return true;
    }
    bool Ref(int32_t id) { return Byte(kMemberReference) && Is(id); }
    bool ListValues(int32_t arrayId, int32_t& size, int32_t& version) {
        return Ref(arrayId) && Int(size) && Int(version) && size >= 0;
    }
    // Accepts one spelling for each count: 1 is a single null record, 3 a record with a one-byte
    // count, 300 one with a four-byte count. Another spelling of the same run counts as a
    // mismatch.
    bool Nulls(int64_t count) {
        if (count <= 0) return true;
        if (count == 1) return Byte(kObjectNull);
        if (count < 256) return Byte(kObjectNullMultiple256) && Byte(static_cast<uint8_t>(count));
        return Byte(kObjectNullMultiple) && Is(static_cast<int32_t>(count));
    }

    const uint8_t* p_;
    const uint8_t* end_;
};

bool LayoutReader::Read(GameData& out) {
    if (!(Byte(kHeader) && Is(kRootId) && Is(-1) && Is(1) && Is(0))) return false;
    if (!(Byte(kBinaryLibrary) && Is(kLibraryId) && Text(kAssembly))) return false;

    // the root's class record: which of the two later lists it has
    int32_t memberCount;
    if (!(Byte(kClassWithMembersAndTypes) && Is(kRootId) && Text(kGameData) && Int(memberCount))) return false;
    // Five members are fixed and two lists are optional, hence 5 to 7.
    if (memberCount < 5 || memberCount > 7) return false;
    if (!(Text("multiPlier2X") && Text("removedAds") && Text("unlocked"))) return false;
    // With six members one of the two lists is there, and this name is tried first. A failed try
    // must not move the cursor, and it doesn't: the lengths 15 and 11 already differ in the first
    // byte.
    const bool klakson = memberCount == 7 || (memberCount == 6 && Text("klaksonUnlocked"));
    if (memberCount == 7 && !Text("klaksonUnlocked")) return false;
    const bool shd = memberCount == 7 || (memberCount == 6 && !klakson);
    if (shd && !Text("shdUnlocked")) return false;
    if (!(Text("busStats") && Text("coin"))) return false;
    // All members but the two flags and the coin value are lists, so 7 members mean 4 lists.
    const int listCount = memberCount - 3;
    if (!(Byte(kBtPrimitive) && Byte(kBtPrimitive))) return false;
    for (int i = 0; i < listCount; ++i)
        if (!Byte(kBtSystemClass)) return false;
    if (!(Byte(kBtPrimitive) && Byte(kPrimBoolean) && Byte(kPrimBoolean))) return false;
    for (int i = 0; i < listCount - 1; ++i)
        if (!Text(kBoolList)) return false;
    if (!(Text(kBusList) && Byte(kPrimInt32) && Is(kLibraryId))) return false;
    if (!(Flag(out.multiPlier2X) && Flag(out.removedAds))) return false;
    for (int i = 0; i < listCount; ++i)
        if (!Ref(kFirstListId + i)) return false;
    if (!Int(out.coin)) return false;

    // the list objects
    const int32_t firstArrayId = kFirstListId + listCount;
    // With 4 lists the lists have ids 3 to 6, their arrays 7 to 10, and the bus entries start at
    // 11.
    const int32_t firstBusId = firstArrayId + listCount;
    int32_t size[4], version[4];
    for (int i = 0; i < listCount - 1; ++i) {
        const int32_t id = kFirstListId + i;
        // The first Boolean list spells out its class layout; the later ones refer back to it by
        // that list's id.
        if (i == 0) {
            if (!(Byte(kSystemClassWithMembersAndTypes) && Is(id) && Text(kBoolList) && Is(3) && Text("_items") &&
                  Text("_size") && Text("_version") && Byte(kBtPrimitiveArray) && Byte(kBtPrimitive) &&
                  Byte(kBtPrimitive) && Byte(kPrimBoolean) && Byte(kPrimInt32) && Byte(kPrimInt32)))
                return false;
        } else if (!(Byte(kClassWithId) && Is(id) && Is(kFirstListId))) {
            return false;
        }
        if (!ListValues(firstArrayId + i, size[i], version[i])) return false;
    }
    const int bus = listCount - 1;
    if (!(Byte(kSystemClassWithMembersAndTypes) && Is(kFirstListId + bus) && Text(kBusList) && Is(3) &&
          Text("_items") && Text("_size") && Text("_version") && Byte(kBtClass) && Byte(kBtPrimitive) &&
          Byte(kBtPrimitive) && Text(kBusUpgradeArray) && Is(kLibraryId) && Byte(kPrimInt32) && Byte(kPrimInt32)))
        return false;
    if (!ListValues(firstArrayId + bus, size[bus], version[bus])) return false;

    // the arrays
    GrowableList<bool>* boolLists[3] = {&out.unlocked, nullptr, nullptr};
    // The pointers follow the order of the members, so index i means the same list here as in
    // `size` and `version`.
    int n = 1;
    if (klakson) boolLists[n++] = &out.klaksonUnlocked.emplace();
    else out.klaksonUnlocked.reset();
    if (shd) boolLists[n++] = &out.shdUnlocked.emplace();
    else out.shdUnlocked.reset();
    for (int i = 0; i < listCount - 1; ++i) {
        int32_t capacity;
        if (!(Byte(kArraySinglePrimitive) && Is(firstArrayId + i) && Int(capacity) && Byte(kPrimBoolean))) return false;
        // ListValues has refused a negative size, so a capacity that passes the first test is not
        // negative either and the cast keeps its value.
        if (capacity < size[i] || static_cast<size_t>(end_ - p_) < static_cast<size_t>(capacity)) return false;
        // The unused slots behind `size` are checked too, as the general reader does.
        for (int32_t k = 0; k < capacity; ++k)
            if (p_[k] > 1) return false;
        *boolLists[i] = GrowableList<bool>::Restore(std::vector<bool>(p_, p_ + size[i]), capacity, version[i]);
        p_ += capacity;
    }
    int32_t capacity;
    if (!(Byte(kBinaryArray) && Is(firstArrayId + bus) && Byte(0) && Is(1) && Int(capacity) && Byte(kBtClass) &&
          Text(kBusUpgrade) && Is(kLibraryId)))
        return false;
    const int32_t count = size[bus];
    // A reference takes 5 bytes, so a large count needs as much input behind it before `entries`
    // is allocated.
    if (capacity < count || static_cast<size_t>(end_ - p_) / 5 < static_cast<size_t>(count)) return false;
    for (int32_t k = 0; k < count; ++k)
        if (!Ref(firstBusId + k)) return false;
    // The slots from `count` up to the capacity must be null: capacity 8 with 3 entries leaves a
    // run of 5.
    if (!Nulls(int64_t{capacity} - count)) return false;

    // the bus entries
    std::vector<BusUpgrade> entries(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        if (k == 0) {
            if (!(Byte(kClassWithMembersAndTypes) && Is(firstBusId) && Text(kBusUpgrade) && Is(4) && Text("str") &&
                  Text("spd") && Text("hnd") && Text("brk")))
                return false;
            for (int m = 0; m < 4; ++m)
                if (!Byte(kBtPrimitive)) return false;
            for (int m = 0; m < 4; ++m)
                if (!Byte(kPrimInt32)) return false;
            if (!Is(kLibraryId)) return false;
        } else if (!(Byte(kClassWithId) && Is(firstBusId + k) && Is(firstBusId))) {
            return false;
        }
        BusUpgrade& b = entries[static_cast<size_t>(k)];
        if (!(Int(b.str) && Int(b.spd) && Int(b.hnd) && Int(b.brk))) return false;
    }
    // Bytes behind the end record are not looked at, so padding there does no harm.
    if (!Byte(kMessageEnd)) return false;
    out.busStats = GrowableList<BusUpgrade>::Restore(std::move(entries), capacity, version[bus]);
    return true;
}

}  // namespace

GameDataResult Decode(std::span<const uint8_t> bytes) {
    GameDataResult result;
    if (LayoutReader(bytes).Read(result.record.emplace())) return result;
    return DecodeGeneral(bytes);
}

}  // namespace nrbf

GameDataResult GameData::FromBytes(std::span<const uint8_t> bytes) { return nrbf::Decode(bytes); }
