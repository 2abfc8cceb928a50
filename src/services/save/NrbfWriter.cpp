#include "services/save/Nrbf.h"
#include "services/save/NrbfFormat.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// The save file's writer: the record laid out exactly as the reference serialiser lays it out.

namespace nrbf {
namespace {

// One pass counts the bytes, a second writes them into a buffer of that size.

struct CountSink {
    size_t n = 0;
    void U8(uint8_t) { ++n; }
    void I32(int32_t) { n += 4; }
    void Bytes(const void*, size_t k) { n += k; }
    void Zeros(size_t k) { n += k; }
    void Bools(const GrowableList<bool>& list) { n += static_cast<size_t>(list.Capacity()); }
};

// Follows the capacity of the growable memory buffer the reference serialiser writes into,
// write by write: 256 bytes at the first write, then at every write that does not fit
// twice the capacity or what that write needs, whichever is more. Its writes are the
// single values and names, and the elements of a Boolean array in pieces of 4096 bytes;
// only such a piece can need more than twice the capacity.
struct CapacitySink {
    static constexpr size_t kArrayPiece = 4096;
    size_t n = 0;
    size_t capacity = 0;
    void Write(size_t k) {
        n += k;
        if (n > capacity) capacity = std::max({n, size_t{256}, capacity * 2});
    }
    void U8(uint8_t) { Write(1); }
    void I32(int32_t) { Write(4); }
    void Bytes(const void*, size_t k) { Write(k); }
    void Bools(const GrowableList<bool>& list) {
        for (size_t left = static_cast<size_t>(list.Capacity()); left > 0;) {
            const size_t piece = std::min(left, kArrayPiece);
            Write(piece);
            left -= piece;
        }
    }
};

struct WriteSink {
    uint8_t* p;
    void U8(uint8_t v) { *p++ = v; }
    void I32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        p[0] = static_cast<uint8_t>(u);
        p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16);
        p[3] = static_cast<uint8_t>(u >> 24);
        p += 4;
    }
    void Bytes(const void* d, size_t k) {
        std::memcpy(p, d, k);
        p += k;
    }
    void Zeros(size_t k) {
        std::memset(p, 0, k);
        p += k;
    }
    // The list's entries, then false up to its capacity.
    void Bools(const GrowableList<bool>& list) {
        for (bool b : list.items()) *p++ = b ? 1 : 0;
        Zeros(static_cast<size_t>(list.Capacity() - list.Count()));
    }
};

// Holds its sink by value, so the write position can live in a register.
template <class Sink>
class Writer {
public:
    explicit Writer(Sink sink) : s_(sink) {}
    const Sink& sink() const { return s_; }

    void U8(uint8_t v) { s_.U8(v); }
    void I32(int32_t v) { s_.I32(v); }
    void Str(std::string_view v) {
        size_t n = v.size();
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            s_.U8(b);
        } while (n);
        s_.Bytes(v.data(), v.size());
    }
    void Ref(int32_t id) {
        U8(kMemberReference);
        I32(id);
    }
    void Nulls(int64_t count) {
        if (count <= 0) return;
        if (count == 1) {
            U8(kObjectNull);
        } else if (count < 256) {
            U8(kObjectNullMultiple256);
            U8(static_cast<uint8_t>(count));
        } else {
            U8(kObjectNullMultiple);
            I32(static_cast<int32_t>(count));
        }
    }
    void Bools(const GrowableList<bool>& list) { s_.Bools(list); }

private:
    Sink s_;
};

struct ListMember {
    std::string_view name;
    const GrowableList<bool>* bools;  // null for busStats
};

template <class Sink>
Sink EncodeTo(const GameData& data, Sink sink) {
    Writer<Sink> w(sink);

    // The lists present, in field order; absent ones are not members of the class record
    // at all, as in files written before those lists existed.
    ListMember lists[4];
    int listCount = 0;
    lists[listCount++] = {"unlocked", &data.unlocked};
    if (data.klaksonUnlocked) lists[listCount++] = {"klaksonUnlocked", &*data.klaksonUnlocked};
    if (data.shdUnlocked) lists[listCount++] = {"shdUnlocked", &*data.shdUnlocked};
    lists[listCount++] = {"busStats", nullptr};

    // Object ids in the order the serialiser hands them out: root, library, the lists,
    // their arrays, then the bus entries.
    const int32_t firstArrayId = kFirstListId + listCount;
    const int32_t firstBusId = firstArrayId + listCount;

    w.U8(kHeader);
    w.I32(kRootId);
    w.I32(-1);
    w.I32(1);
    w.I32(0);

    w.U8(kBinaryLibrary);
    w.I32(kLibraryId);
    w.Str(kAssembly);

    w.U8(kClassWithMembersAndTypes);
    w.I32(kRootId);
    w.Str(kGameData);
    w.I32(3 + listCount);
    w.Str("multiPlier2X");
    w.Str("removedAds");
    for (int i = 0; i < listCount; ++i) w.Str(lists[i].name);
    w.Str("coin");
    w.U8(kBtPrimitive);
    w.U8(kBtPrimitive);
    for (int i = 0; i < listCount; ++i) w.U8(kBtSystemClass);
    w.U8(kBtPrimitive);
    w.U8(kPrimBoolean);
    w.U8(kPrimBoolean);
    for (int i = 0; i < listCount; ++i) w.Str(lists[i].bools ? kBoolList : kBusList);
    w.U8(kPrimInt32);
    w.I32(kLibraryId);
    w.U8(data.multiPlier2X ? 1 : 0);
    w.U8(data.removedAds ? 1 : 0);
    for (int i = 0; i < listCount; ++i) w.Ref(kFirstListId + i);
    w.I32(data.coin);

    // The list objects: the first list of booleans carries the class metadata, the others
    // point back at it.
    int32_t boolListMeta = 0;
    for (int i = 0; i < listCount; ++i) {
        const int32_t id = kFirstListId + i;
        int32_t size, version;
        if (lists[i].bools) {
            size = lists[i].bools->Count();
            version = lists[i].bools->Version();
            if (boolListMeta) {
                w.U8(kClassWithId);
                w.I32(id);
                w.I32(boolListMeta);
            } else {
                boolListMeta = id;
                w.U8(kSystemClassWithMembersAndTypes);
                w.I32(id);
                w.Str(kBoolList);
                w.I32(3);
                w.Str("_items");
                w.Str("_size");
                w.Str("_version");
                w.U8(kBtPrimitiveArray);
                w.U8(kBtPrimitive);
                w.U8(kBtPrimitive);
                w.U8(kPrimBoolean);
                w.U8(kPrimInt32);
                w.U8(kPrimInt32);
            }
        } else {
            size = data.busStats.Count();
            version = data.busStats.Version();
            w.U8(kSystemClassWithMembersAndTypes);
            w.I32(id);
            w.Str(kBusList);
            w.I32(3);
            w.Str("_items");
            w.Str("_size");
            w.Str("_version");
            w.U8(kBtClass);
            w.U8(kBtPrimitive);
            w.U8(kBtPrimitive);
            w.Str(kBusUpgradeArray);
            w.I32(kLibraryId);
            w.U8(kPrimInt32);
            w.U8(kPrimInt32);
        }
        w.Ref(firstArrayId + i);
        w.I32(size);
        w.I32(version);
    }

    // The backing arrays, as long as each list's capacity.
    for (int i = 0; i < listCount; ++i) {
        const int32_t id = firstArrayId + i;
        if (lists[i].bools) {
            w.U8(kArraySinglePrimitive);
            w.I32(id);
            w.I32(lists[i].bools->Capacity());
            w.U8(kPrimBoolean);
            w.Bools(*lists[i].bools);
        } else {
            const GrowableList<BusUpgrade>& list = data.busStats;
            w.U8(kBinaryArray);
            w.I32(id);
            w.U8(0);  // single-dimension
            w.I32(1);
            w.I32(list.Capacity());
            w.U8(kBtClass);
            w.Str(kBusUpgrade);
            w.I32(kLibraryId);
            for (int32_t k = 0; k < list.Count(); ++k) w.Ref(firstBusId + k);
            w.Nulls(int64_t{list.Capacity()} - list.Count());
        }
    }

    // The bus entries.
    for (int32_t k = 0; k < data.busStats.Count(); ++k) {
        const BusUpgrade& b = data.busStats[static_cast<size_t>(k)];
        if (k == 0) {
            w.U8(kClassWithMembersAndTypes);
            w.I32(firstBusId);
            w.Str(kBusUpgrade);
            w.I32(4);
            w.Str("str");
            w.Str("spd");
            w.Str("hnd");
            w.Str("brk");
            for (int m = 0; m < 4; ++m) w.U8(kBtPrimitive);
            for (int m = 0; m < 4; ++m) w.U8(kPrimInt32);
            w.I32(kLibraryId);
        } else {
            w.U8(kClassWithId);
            w.I32(firstBusId + k);
            w.I32(firstBusId);
        }
        w.I32(b.str);
        w.I32(b.spd);
        w.I32(b.hnd);
        w.I32(b.brk);
    }

    w.U8(kMessageEnd);
    return w.sink();
}

}  // namespace

size_t EncodedSize(const GameData& data) { return EncodeTo(data, CountSink{}).n; }

// Writes the stream at `out`, which has room for EncodedSize(data) bytes.
void EncodeAt(const GameData& data, uint8_t* out) { EncodeTo(data, WriteSink{out}); }

void Encode(const GameData& data, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    const size_t n = EncodedSize(data);
    out.resize(start + n);
    EncodeAt(data, out.data() + start);
}

std::vector<uint8_t> Encode(const GameData& data) {
    std::vector<uint8_t> out;
    Encode(data, out);
    return out;
}

size_t BufferCapacity(const GameData& data) { return EncodeTo(data, CapacitySink{}).capacity; }

}  // namespace nrbf

std::vector<uint8_t> GameData::ToBytes(const GameData& data) {
    std::vector<uint8_t> bytes(nrbf::BufferCapacity(data));  // zero bytes after the stream
    nrbf::EncodeAt(data, bytes.data());
    return bytes;
}
