/*
 * Decodes a record in two stages. Reader::Run first walks the stream up to its end record, while
 * ReadRecord, ClassRecord, ArrayRecord and ValueRecord put what they meet into flat tables that
 * point to one another by index. Then it indexes the object ids and follows references from the
 * root to the lists, their arrays and the bus entries, so a reference may come before the object
 * it names. Names and primitive arrays stay in the input, which must outlive the Reader. The first
 * failure sets the message, and false travels up to Run.
 */
#include "services/save/Nrbf.h"
#include "services/save/NrbfFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The save file's general reader: any stream of the shapes the format allows for the
// record, checked record by record.

namespace nrbf {

namespace {

// Limits the recursion from ValueRecord through ReadRecord and back, so a stream of objects nested
// in each other ends in an error and not in a stack overflow.
constexpr int kMaxDepth = 64;
constexpr int64_t kMaxArrayLength = 0x7FFFFFC7;  // the platform's largest array

// A name from the stream, fit for a one-line message.
std::string Printable(std::string_view s) {
    std::string out;
    // Only the first 80 bytes are shown, and a line feed comes out as \x0a. The quote is escaped
    // as well because the messages put names between quotes.
    for (unsigned char c : s.substr(0, 80)) {
        if (c >= 0x20 && c < 0x7F && c != '\'') {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    if (s.size() > 80) out += "...";
    return out;
}

// One member of a class layout; `name` is a view into the input. `prim` has a meaning only for a
// primitive member or one that is a primitive array.
struct Member {
    std::string_view name;
    uint8_t type = kBtObject;  // untyped members carry their type in each value's record
    uint8_t prim = 0;
};

// A class layout: its members are the `memberCount` entries of the member table from `firstMember`
// on. Objects written with a reference to an earlier layout share one ClassInfo.
struct ClassInfo {
    std::string_view name;
    uint32_t firstMember;
    uint32_t memberCount;
};

// NullRun occurs among array elements only and stands for `idOrRun` of them at once, so the number
// of stored values can be far below the array's length.
enum class ValKind : uint8_t { Prim, Null, NullRun, Ref };

struct Value {
    ValKind kind = ValKind::Null;
    uint8_t prim = 0;      // Prim: its type
    int32_t idOrRun = 0;   // Ref: the object id; NullRun: the number of nulls
    // An Int32 is kept sign-extended, so -1 is stored as 64 one bits and a cast back to 32 bits
    // gives -1 again. Char and Decimal values are read past and leave 0 here.
    uint64_t bits = 0;     // Prim: the value (booleans and integers)
};

enum class ObjKind : uint8_t { Class, PrimArray, RefArray, String };

// One entry for each object of any kind, with fields whose meaning depends on `kind`. Offsets fit
// in 32 bits because Run refuses inputs above 0x7FFFFFFF bytes.
struct Obj {
    int32_t id = 0;
    ObjKind kind = ObjKind::Class;
    uint8_t prim = 0;           // PrimArray: element type
    bool oneDimension = false;  // arrays
    uint32_t classIndex = 0;    // Class
    uint32_t first = 0;         // Class, RefArray: first value; PrimArray: byte offset of the elements
    uint32_t count = 0;         // Class: members; RefArray: values (null runs count once); PrimArray: elements
    int32_t length = 0;         // arrays: number of elements
    uint32_t offset = 0;        // where the object's record starts
};

// Object and library ids to indexes: a short list searched in turn, which becomes a hash
// table only when a stream has many class layouts or libraries (ours has four and one).
class IdMap {
public:
    // False when `id` is there already.
    bool Insert(int32_t id, uint32_t value) {
        if (Find(id)) return false;
        // An empty `big_` means that the short list is in use. The seventeenth id copies the 16
        // pairs into the hash table, and from then on both lookups and inserts go there.
        if (big_.empty() && count_ < kSmall) {
            small_[count_++] = {id, value};
            return true;
        }
        if (big_.empty()) big_.insert(small_.begin(), small_.begin() + static_cast<std::ptrdiff_t>(count_));
        big_.emplace(id, value);
        return true;
    }
    const uint32_t* Find(int32_t id) const {
        if (!big_.empty()) {
            const auto it = big_.find(id);
            return it == big_.end() ? nullptr : &it->second;
        }
        for (size_t i = 0; i < count_; ++i)
            if (small_[i].first == id) return &small_[i].second;
        return nullptr;
    }

private:
    static constexpr size_t kSmall = 16;
    std::array<std::pair<int32_t, uint32_t>, kSmall> small_;
    size_t count_ = 0;
    std::unordered_map<int32_t, uint32_t> big_;
};

// Reads one stream and is used for one Run. Its tables belong to the thread, not to the object: a
// second Reader made on the same thread while the first is alive would clear the data the first
// still works on.
class Reader {
public:
    // The tables are kept from one call to the next on each thread (a save is read many
    // times, and mostly the same size); large ones are let go after use.
    struct Tables {
        std::vector<Obj> objs;
        std::vector<Value> values, pending;
        std::vector<Member> members;
        std::vector<ClassInfo> classes;
        std::vector<uint32_t> dense;
        std::vector<std::pair<int32_t, uint32_t>> index;
        // Clearing keeps each vector's memory, which is what makes the next read of a similar save
        // cheap.
        void Clear() {
            objs.clear();
            values.clear();
            pending.clear();
            members.clear();
            classes.clear();
            dense.clear();
            index.clear();
        }
        void Trim() {
            constexpr size_t kKeep = 4096;
            auto trim = [](auto& v) {
                // Swapping with an empty vector gives the memory back, which clear() would not do.
                // The limit counts elements of room, so a vector with room for 4096 entries is
                // kept and one with more is let go.
                if (v.capacity() > kKeep) std::remove_reference_t<decltype(v)>().swap(v);
            };
            trim(objs);
            trim(values);
            trim(pending);
            trim(members);
            trim(classes);
            trim(dense);
            trim(index);
        }
    };
    static Tables& ThreadTables() {
        thread_local Tables tables;
        return tables;
    }

    explicit Reader(std::span<const uint8_t> in)
        : p_(in.data()), size_(in.size()), t_(ThreadTables()), objs_(t_.objs), values_(t_.values),
          pending_(t_.pending), members_(t_.members), classes_(t_.classes), dense_(t_.dense), index_(t_.index) {
        t_.Clear();
    }
    // Runs after Run has returned, on success and failure alike, so one huge input does not hold
    // its memory for the life of the thread.
    ~Reader() { t_.Trim(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    GameDataResult Run();

private:
    // ---- failure
    bool Fail(size_t at, std::string message) {
        // The first message wins: an outer step that fails because an inner one did cannot
        // overwrite the more exact cause. The result is false in either case, so callers can
        // return the call itself.
        if (error_.empty()) error_ = std::move(message) + " at offset " + std::to_string(at);
        return false;
    }
    bool Truncated(const char* what) { return Fail(pos_, std::string("data ends inside ") + what); }
    size_t Left() const { return size_ - pos_; }

    // ---- primitives
    bool U8(uint8_t& v, const char* what) {
        v = 0;
        if (Left() < 1) return Truncated(what);
        v = p_[pos_++];
        return true;
    }
    bool I32(int32_t& v, const char* what) {
        v = 0;
        if (Left() < 4) return Truncated(what);
        uint32_t u;
        std::memcpy(&u, p_ + pos_, 4);  // the format is little-endian, as is every target we build for
        v = static_cast<int32_t>(u);
        pos_ += 4;
        return true;
    }
    bool Str(std::string_view& s, const char* what) {
        const size_t at = pos_;
        s = {};
        uint32_t length = 0;
        // Seven bits of the length per byte, lowest first, going on while the high bit is set:
        // 0xC8, 0x01 is 0x48 + (1 << 7) = 200.
        for (int i = 0;; ++i) {
            uint8_t b;
            if (!U8(b, what)) return false;
            // The fifth byte supplies bits 28 to 30. Any higher bit would make the length exceed
            // 31 bits or ask for a sixth byte, so this test also ends the loop.
            if (i == 4 && (b & 0xF8)) return Fail(at, std::string("bad length of ") + what);
            length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Compared with the bytes left, not added to the position first, so a huge length cannot
        // wrap the sum.
        if (length > Left()) return Fail(at, std::string("length ") + std::to_string(length) + " of " + what +
                                                 " exceeds the " + std::to_string(Left()) + " bytes left");
        s = std::string_view(reinterpret_cast<const char*>(p_ + pos_), length);
        pos_ += length;
        return true;
    }
    static int FixedSize(uint8_t prim) {
        switch (prim) {
            case kPrimBoolean:
            case kPrimByte:
            case kPrimSByte:
                return 1;
            case kPrimInt16:
            case kPrimUInt16:
                return 2;
            case kPrimInt32:
            case kPrimUInt32:
            case kPrimSingle:
                return 4;
            case kPrimDouble:
            case kPrimInt64:
            case kPrimUInt64:
            case kPrimTimeSpan:
            case kPrimDateTime:
                return 8;
            default:
                return 0;  // variable (Char, Decimal) or not a value type
        }
    }
    // The codes run from 1 to 16 with a gap at 4; null and string have codes of their own but are
    // not values that can stand in place.
    static bool ValuePrim(uint8_t prim) {
        return prim >= kPrimBoolean && prim <= kPrimUInt64 && prim != 4;
    }
    // One primitive value of type `prim`; booleans must be 0 or 1.
    bool RawPrim(uint8_t prim, uint64_t& bits) {
        const size_t at = pos_;
        if (!ValuePrim(prim)) return Fail(at, "invalid primitive type " + std::to_string(prim));
        if (const int n = FixedSize(prim)) {
            if (Left() < static_cast<size_t>(n)) return Truncated("a primitive value");
            // The copy fills only the low `n` bytes, so the rest must be zero beforehand.
            bits = 0;
            std::memcpy(&bits, p_ + pos_, static_cast<size_t>(n));
            pos_ += static_cast<size_t>(n);
            if (prim == kPrimBoolean && bits > 1) return Fail(at, "Boolean value " + std::to_string(bits));
            // Widened with its sign, as ClassRecord's shortcut for Int32 does, so both routes
            // store the same bits.
            if (prim == kPrimInt32) bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits)));
            return true;
        }
        bits = 0;
        // A Decimal is written as text with a length. It is read past and its value is not kept,
        // since no field of the record has that type.
        if (prim == kPrimDecimal) {
            std::string_view s;
            return Str(s, "a Decimal value");
        }
        // Char: one UTF-8 encoded character
        uint8_t lead;
        if (!U8(lead, "a Char value")) return false;
        // The lead byte tells how many bytes follow: 0x41 none, 0xC3 one, 0xE2 two, 0xF0 three. A
        // byte such as 0x80, which can only continue a character, gives -1. The following bytes
        // are skipped without a check of their form.
        const int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0) return Fail(at, "invalid Char value");
        if (Left() < static_cast<size_t>(more)) return Truncated("a Char value");
        pos_ += static_cast<size_t>(more);
        return true;
    }

    // ---- object table
    bool CheckId(int32_t id, size_t at) {
        // Negative ids are allowed, and Run then uses the sorted index instead of the direct one.
        if (id == 0) return Fail(at, "object id 0");
        return true;
    }
    uint32_t AddObj(const Obj& o) {
        objs_.push_back(o);
        return static_cast<uint32_t>(objs_.size() - 1);
    }

    bool Library(size_t at) {
        int32_t id;
        std::string_view name;
        if (!I32(id, "a library record") || !Str(name, "a library name")) return false;
        // Only the id matters later, for KnownLibrary; the name is read to get past it, and the
        // stored 0 has no meaning.
        if (!libraries_.Insert(id, 0)) return Fail(at, "library id " + std::to_string(id) + " defined twice");
        return true;
    }
    bool KnownLibrary(int32_t id, size_t at) {
        if (libraries_.Find(id)) return true;
        return Fail(at, "class refers to library " + std::to_string(id) + ", which is not defined before it");
    }

    bool ReadRecord(uint8_t type, size_t at, int depth, int32_t* idOut);
    bool ClassRecord(uint8_t type, size_t at, int depth, int32_t* idOut);
    bool ArrayRecord(uint8_t type, size_t at, int depth, int32_t* idOut);
    bool MemberValues(uint32_t classIndex, int depth);
    bool ValueRecord(Value& v, bool inArray, int depth);

    // ---- interpretation
    const Obj* Find(int32_t id) const;
    bool BoolList(const Value& v, std::string_view field, std::optional<GrowableList<bool>>& out, size_t at);
    bool BusList(const Value& v, size_t at, GrowableList<BusUpgrade>& out);
    const Obj* ListParts(const Value& v, std::string_view field, std::string_view classPrefix,
                         std::string_view elementKind, size_t at, int32_t& size, int32_t& version);
    const Value* MemberValue(const Obj& o, std::string_view name) const;
    bool IntMember(const Obj& o, std::string_view owner, std::string_view name, int32_t& out);

    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    std::string error_;

    Tables& t_;
    std::vector<Obj>& objs_;
    std::vector<Value>& values_;
    std::vector<Value>& pending_;  // elements of arrays being read
    std::vector<Member>& members_;
    std::vector<ClassInfo>& classes_;
    // object id → object: directly by id when the ids are small (as writers hand them
    // out), else sorted pairs
    std::vector<uint32_t>& dense_;
    std::vector<std::pair<int32_t, uint32_t>>& index_;
    IdMap metadata_;  // object id of a class record → its class
    IdMap libraries_;
};

// A value where a member of reference type or an array element stands: a reference, a
// null (runs only in arrays), a typed primitive, or an object written in place.
bool Reader::ValueRecord(Value& v, bool inArray, int depth) {
    // Goes round again only after a library record, which is not a value itself; every other case
    // returns.
    for (;;) {
        const size_t at = pos_;
        uint8_t type;
        if (!U8(type, "a value record")) return false;
        switch (type) {
            case kMemberReference: {
                int32_t id;
                if (!I32(id, "a member reference") || !CheckId(id, at)) return false;
                // Just the id is noted. Whether that object exists is settled when the reference
                // is followed, since its record may come later in the stream.
                v = {ValKind::Ref, 0, id, 0};
                return true;
            }
            case kObjectNull:
                v = {ValKind::Null, 0, 1, 0};
                return true;
            case kObjectNullMultiple256:
            case kObjectNullMultiple: {
                // A member has one slot for one value, so a run that fills several places makes
                // sense only among array elements.
                if (!inArray) return Fail(at, "null run outside an array");
                int32_t count;
                if (type == kObjectNullMultiple256) {
                    uint8_t c;
                    if (!U8(c, "a null run")) return false;
                    count = c;
                } else if (!I32(count, "a null run")) {
                    return false;
                }
                // Each run must move ArrayRecord's count forward: a run of 0 would add a value
                // that stands for no element, and a negative one would move the count back.
                if (count < 1) return Fail(at, "null run of " + std::to_string(count));
                v = {ValKind::NullRun, 0, count, 0};
                return true;
            }
            case kMemberPrimitiveTyped: {
                uint8_t prim;
                uint64_t bits;
                if (!U8(prim, "a typed primitive") || !RawPrim(prim, bits)) return false;
                v = {ValKind::Prim, prim, 0, bits};
                return true;
            }
            case kBinaryLibrary:
                // a library may precede the class record that needs it
                if (!Library(at)) return false;
                continue;
            case kClassWithId:
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
            case kBinaryObjectString:
            case kBinaryArray:
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString: {
                // Tested before going deeper. Records at the top level start at depth 0, and each
                // object written in place adds one.
                if (depth >= kMaxDepth) return Fail(at, "objects nested too deeply");
                int32_t id = 0;
                if (!ReadRecord(type, at, depth + 1, &id)) return false;
                // An object written in place is handed on as a reference to its id, so the later
                // steps need not know which of the two ways the stream used.
                v = {ValKind::Ref, 0, id, 0};
                return true;
            }
            default:
                return Fail(at, "unexpected record type " + std::to_string(type) + " where a value belongs");
        }
    }
}

// Sends a record to the function for its kind. `idOut` is null for records at the top level, where
// nobody needs the id; ValueRecord passes one to learn which object was written in place.
bool Reader::ReadRecord(uint8_t type, size_t at, int depth, int32_t* idOut) {
    switch (type) {
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes:
            return ClassRecord(type, at, depth, idOut);
        case kBinaryArray:
        case kArraySinglePrimitive:
        case kArraySingleObject:
        case kArraySingleString:
            return ArrayRecord(type, at, depth, idOut);
        case kBinaryObjectString: {
            int32_t id;
            std::string_view s;
            if (!I32(id, "a string record") || !CheckId(id, at) || !Str(s, "a string")) return false;
            // The text is dropped. The entry is still needed, so that the id counts as taken and a
            // reference to it is reported as the wrong kind of object, not as a missing one.
            AddObj({id, ObjKind::String, 0, false, 0, 0, 0, 0, static_cast<uint32_t>(at)});
            if (idOut) *idOut = id;
            return true;
        }
        default:
            return Fail(at, "unexpected record type " + std::to_string(type));
    }
}

// Reads a class record in two steps: first the layout, either spelled out here or taken over from
// an earlier object, then one value for each member. The object gets its place in the tables
// before its members are read, because they may contain further objects.
bool Reader::ClassRecord(uint8_t type, size_t at, int depth, int32_t* idOut) {
    int32_t id;
    if (!I32(id, "a class record") || !CheckId(id, at)) return false;
    uint32_t classIndex;
    // This form has a second id, that of an earlier object with the same layout. Its class index
    // is reused, which lets BusList recognise entries of one layout by comparing a number.
    if (type == kClassWithId) {
        int32_t metadataId;
        if (!I32(metadataId, "a class record")) return false;
        const uint32_t* layout = metadata_.Find(metadataId);
        if (!layout)
            return Fail(at, "class record refers to the layout of object " + std::to_string(metadataId) +
                                ", which is not defined before it");
        classIndex = *layout;
    } else {
        ClassInfo info;
        int32_t count;
        if (!Str(info.name, "a class name") || !I32(count, "a class record")) return false;
        // every member name takes at least one byte
        if (count < 0 || static_cast<size_t>(count) > Left())
            return Fail(at, "class '" + Printable(info.name) + "' claims " + std::to_string(count) + " members");
        // The members form one unbroken slice, because no other object is read until this layout
        // is complete.
        info.firstMember = static_cast<uint32_t>(members_.size());
        info.memberCount = static_cast<uint32_t>(count);
        for (int32_t i = 0; i < count; ++i)
            if (!Str(members_.emplace_back().name, "a member name")) return false;
        if (type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes) {
            // The type codes of all members come first, then the details of those that need any.
            // An Int32 followed by a system class is therefore 0, 3, then 8, then the class name.
            for (int32_t i = 0; i < count; ++i) {
                const size_t tat = pos_;
                uint8_t t;
                if (!U8(t, "member types")) return false;
                if (t > kBtPrimitiveArray) return Fail(tat, "invalid member type " + std::to_string(t));
                members_[info.firstMember + static_cast<uint32_t>(i)].type = t;
            }
            for (int32_t i = 0; i < count; ++i) {
                Member& m = members_[info.firstMember + static_cast<uint32_t>(i)];
                const size_t aat = pos_;
                std::string_view name;
                int32_t lib;
                switch (m.type) {
                    case kBtPrimitive:
                    case kBtPrimitiveArray:
                        if (!U8(m.prim, "member types")) return false;
                        if (!ValuePrim(m.prim))
                            return Fail(aat, "invalid primitive type " + std::to_string(m.prim) + " of member '" +
                                                 Printable(m.name) + "'");
                        break;
                    // The class name is read to get past it and not compared; ListParts and
                    // BusList judge an object by the name in its own record.
                    case kBtSystemClass:
                        if (!Str(name, "a member's class name")) return false;
                        break;
                    case kBtClass:
                        if (!Str(name, "a member's class name") || !I32(lib, "member types")) return false;
                        if (!KnownLibrary(lib, aat)) return false;
                        break;
                    default:
                        break;
                }
            }
        }
        // The two system forms have no library id at the end. Reading one there would take four
        // bytes of the first member's value.
        if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
            const size_t lat = pos_;
            int32_t lib;
            if (!I32(lib, "a class record") || !KnownLibrary(lib, lat)) return false;
        }
        classIndex = static_cast<uint32_t>(classes_.size());
        classes_.push_back(info);
        // Registered before the values are read, so an object written in place among them can
        // already refer to this layout.
        if (!metadata_.Insert(id, classIndex))
            return Fail(at, "object id " + std::to_string(id) + " defined twice");
    }

    const uint32_t first = static_cast<uint32_t>(values_.size());
    const uint32_t count = classes_[classIndex].memberCount;
    const uint32_t firstMember = classes_[classIndex].firstMember;
    // This reference holds only until another object is added. All fields are set before the loop,
    // in which an object written in place may move the whole table.
    Obj& o = objs_.emplace_back();
    o.id = id;
    o.classIndex = classIndex;
    o.first = first;
    o.count = count;
    o.offset = static_cast<uint32_t>(at);
    // Reserve the member slots first: values of objects written in place go after them.
    values_.resize(values_.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        // Fetched anew on each turn, since a class record read in place by the previous member may
        // have moved the member table.
        const Member& m = members_[firstMember + i];
        if (m.type == kBtPrimitive) {
            // nothing is read in place here, so the slot stays where it is
            Value& v = values_[first + i];
            v.kind = ValKind::Prim;
            v.prim = m.prim;
            // A shortcut for the usual type. With fewer than 4 bytes left it falls through to
            // RawPrim, which then reports the truncation.
            if (m.prim == kPrimInt32 && Left() >= 4) {
                int32_t x;
                std::memcpy(&x, p_ + pos_, 4);
                pos_ += 4;
                v.bits = static_cast<uint64_t>(static_cast<int64_t>(x));
            } else if (!RawPrim(m.prim, v.bits)) {
                return false;
            }
        } else {
            // Read into a local first: objects written in place can make the value table grow, and
            // a reference to the slot would then point into freed memory.
            Value v;
            if (!ValueRecord(v, false, depth)) return false;
            values_[first + i] = v;
        }
    }
    if (idOut) *idOut = id;
    return true;
}

// Reads an array record: the header with its lengths and element type, then the elements.
// Primitive elements stay in the input and only their offset is kept; other elements become values
// in the table, with a run of nulls as one value.
bool Reader::ArrayRecord(uint8_t type, size_t at, int depth, int32_t* idOut) {
    int32_t id;
    if (!I32(id, "an array record") || !CheckId(id, at)) return false;
    int64_t length = 0;
    bool oneDimension = true;
    bool primitive = false;
    uint8_t prim = 0;

    if (type == kBinaryArray) {
        uint8_t shape;
        int32_t rank;
        if (!U8(shape, "an array record") || !I32(rank, "an array record")) return false;
        if (shape > 5) return Fail(at, "invalid array shape " + std::to_string(shape));
        // Each dimension needs a length of 4 bytes, so the bytes left limit the rank before the
        // loop starts.
        if (rank < 1 || static_cast<size_t>(rank) > Left() / 4)
            return Fail(at, "array of rank " + std::to_string(rank));
        // Shape 3 differs from shape 0 here just by its lower bound, so both count as plain
        // arrays. ListParts turns down every other shape, though such an array may stand elsewhere
        // in the stream.
        oneDimension = rank == 1 && (shape == 0 || shape == 3);
        length = 1;
        for (int32_t i = 0; i < rank; ++i) {
            int32_t n;
            if (!I32(n, "array lengths")) return false;
            if (n < 0) return Fail(at, "negative array length " + std::to_string(n));
            // The lengths multiply, so 2 by 3 gives 6 elements. Testing after each factor keeps
            // the product within 64 bits, as a value up to kMaxArrayLength times a 32-bit length
            // still fits.
            length *= n;
            if (length > kMaxArrayLength) return Fail(at, "array of more than " + std::to_string(kMaxArrayLength) + " elements");
        }
        if (shape >= 3) {
            // Shapes from 3 up have a lower bound for each dimension. The bounds are read to get
            // past them and have no effect on the result.
            for (int32_t i = 0; i < rank; ++i) {
                int32_t lower;
                if (!I32(lower, "array bounds")) return false;
            }
        }
        const size_t tat = pos_;
        uint8_t t;
        if (!U8(t, "an array's element type")) return false;
        std::string_view name;
        int32_t lib;
        switch (t) {
            case kBtPrimitive:
            case kBtPrimitiveArray:
                if (!U8(prim, "an array's element type")) return false;
                if (!ValuePrim(prim)) return Fail(tat, "invalid primitive type " + std::to_string(prim));
                // With the primitive array code each element is itself an array and so arrives as
                // a record; only the plain primitive code means raw values.
                primitive = t == kBtPrimitive;
                break;
            case kBtSystemClass:
                if (!Str(name, "an array's element class")) return false;
                break;
            case kBtClass:
                if (!Str(name, "an array's element class") || !I32(lib, "an array's element type")) return false;
                if (!KnownLibrary(lib, tat)) return false;
                break;
            default:
                if (t > kBtPrimitiveArray) return Fail(tat, "invalid element type " + std::to_string(t));
                break;
        }
    } else {
        int32_t n;
        if (!I32(n, "an array record")) return false;
        if (n < 0) return Fail(at, "negative array length " + std::to_string(n));
        length = n;
        if (type == kArraySinglePrimitive) {
            const size_t tat = pos_;
            if (!U8(prim, "an array's element type")) return false;
            if (!ValuePrim(prim)) return Fail(tat, "invalid primitive type " + std::to_string(prim));
            primitive = true;
        }
    }
    // Primitive elements are all there in the input, so their length is checked against
    // the bytes left. Elements of other arrays are records, and a run of nulls stands for
    // many of them in a few bytes (the reference writes a mostly empty list that way), so
    // their length is believed: they are stored run by run, never element by element.
    if (primitive && static_cast<uint64_t>(length) > Left())
        return Fail(at, "array length " + std::to_string(length) + " exceeds the " + std::to_string(Left()) +
                            " bytes left");

    Obj o{id, primitive ? ObjKind::PrimArray : ObjKind::RefArray, prim, oneDimension, 0, 0, 0,
          static_cast<int32_t>(length), static_cast<uint32_t>(at)};
    if (primitive) {
        // The elements are not copied; BoolList later reads them from this offset.
        o.first = static_cast<uint32_t>(pos_);
        o.count = static_cast<uint32_t>(length);
        if (prim == kPrimBoolean) {
            const uint8_t* e = p_ + pos_;
            // Covers the whole array and not just the part a list uses, since `_size` is not known
            // here. BoolList relies on it when it turns bytes into booleans.
            for (int64_t i = 0; i < length; ++i)
                if (e[i] > 1) return Fail(pos_ + static_cast<size_t>(i), "Boolean value " + std::to_string(e[i]));
            pos_ += static_cast<size_t>(length);
        } else if (const int n = FixedSize(prim)) {
            // The earlier test allowed one byte per element, which is the least any type takes.
            // Ten Int32 values with 20 bytes left pass there and fail here, as they need 40.
            if (static_cast<uint64_t>(length) * static_cast<uint64_t>(n) > Left())
                return Fail(at, "array of " + std::to_string(length) + " elements exceeds the " +
                                    std::to_string(Left()) + " bytes left");
            pos_ += static_cast<size_t>(length) * static_cast<size_t>(n);
        } else {
            // Char and Decimal values vary in length, so they have to be read one by one to find
            // where the array ends.
            for (int64_t i = 0; i < length; ++i) {
                uint64_t bits;
                if (!RawPrim(prim, bits)) return false;
            }
        }
        AddObj(o);
    } else {
        // An index and not a reference, because objects written in place among the elements can
        // move the object table.
        const uint32_t objIndex = AddObj(o);
        // Elements wait on a stack of their own: objects written in place add values of
        // their own meanwhile, and an array in place stacks its elements on top.
        const size_t base = pending_.size();
        int64_t filled = 0;
        // For a list with room for 8 and 3 entries, three references and a run of 5 bring `filled`
        // to 3 + 5 = 8 while only 4 values are stored.
        while (filled < length) {
            const size_t vat = pos_;
            Value v;
            if (!ValueRecord(v, true, depth)) return false;
            if (v.kind == ValKind::NullRun) {
                // Written as a subtraction so that it also holds the count at or below `length`;
                // the loop then ends at exactly that number.
                if (v.idOrRun > length - filled)
                    return Fail(vat, "null run of " + std::to_string(v.idOrRun) + " overruns the array's " +
                                         std::to_string(length - filled) + " remaining elements");
                filled += v.idOrRun;
            } else {
                ++filled;
            }
            pending_.push_back(v);
        }
        // Set only now, when the elements are about to be appended: values of objects read in the
        // meantime already lie in the table, and the array's own must be in one piece behind them.
        objs_[objIndex].first = static_cast<uint32_t>(values_.size());
        objs_[objIndex].count = static_cast<uint32_t>(pending_.size() - base);
        values_.insert(values_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(base), pending_.end());
        // Cuts the stack back to where this array began, which leaves the waiting elements of an
        // outer array in place.
        pending_.resize(base);
    }
    if (idOut) *idOut = id;
    return true;
}

// Works only after Run has built one of its two indexes. A null result means that no object has
// this id.
const Obj* Reader::Find(int32_t id) const {
    if (!dense_.empty()) {
        if (id <= 0 || static_cast<size_t>(id) >= dense_.size() || dense_[static_cast<size_t>(id)] == UINT32_MAX)
            return nullptr;
        return &objs_[dense_[static_cast<size_t>(id)]];
    }
    // Pairs compare by id first, and 0 is the smallest index, so the search stops at the entry for
    // `id` if there is one.
    const auto it = std::lower_bound(index_.begin(), index_.end(), std::make_pair(id, uint32_t{0}));
    if (it == index_.end() || it->first != id) return nullptr;
    return &objs_[it->second];
}

// Finds a member by name, so the order in which the stream lists them is free. The pointer stays
// good because no values are added once the records have been read.
const Value* Reader::MemberValue(const Obj& o, std::string_view name) const {
    const ClassInfo& info = classes_[o.classIndex];
    for (uint32_t i = 0; i < info.memberCount; ++i)
        if (members_[info.firstMember + i].name == name) return &values_[o.first + i];
    return nullptr;
}

// `owner` serves the messages alone. `out` is written only when the member exists and is an Int32.
bool Reader::IntMember(const Obj& o, std::string_view owner, std::string_view name, int32_t& out) {
    const Value* v = MemberValue(o, name);
    if (!v) return Fail(o.offset, std::string(owner) + " has no member '" + std::string(name) + "'");
    if (v->kind != ValKind::Prim || v->prim != kPrimInt32)
        return Fail(o.offset, "member '" + std::string(name) + "' of " + std::string(owner) + " is not an Int32");
    out = static_cast<int32_t>(static_cast<int64_t>(v->bits));
    return true;
}

namespace {
// Messages are put together only when something is wrong.
std::string ListName(std::string_view field) { return "list '" + std::string(field) + "'"; }
std::string EntryName(int32_t index) { return "busStats entry " + std::to_string(index); }
}  // namespace

// The list object `v` refers to: its class, `_size` and `_version`, and its items array.
const Obj* Reader::ListParts(const Value& v, std::string_view field, std::string_view classPrefix,
                             std::string_view elementKind, size_t at, int32_t& size, int32_t& version) {
    // The callers deal with null before this call: BoolList takes it for an absent list, BusList
    // for an error. What is left here as a non-reference is a primitive.
    if (v.kind != ValKind::Ref) {
        Fail(at, ListName(field) + " is not an object");
        return nullptr;
    }
    const Obj* list = Find(v.idOrRun);
    if (!list) {
        Fail(at, ListName(field) + " refers to object " + std::to_string(v.idOrRun) + ", which does not exist");
        return nullptr;
    }
    // The kind must be tested first, as `classIndex` means nothing for an array or a string.
    if (list->kind != ObjKind::Class || !classes_[list->classIndex].name.starts_with(classPrefix)) {
        Fail(list->offset, ListName(field) + " is not a list of " + std::string(elementKind));
        return nullptr;
    }
    const Value* sizeValue = MemberValue(*list, "_size");
    const Value* versionValue = MemberValue(*list, "_version");
    const Value* items = MemberValue(*list, "_items");
    if (!sizeValue || !versionValue || !items ||
        sizeValue->kind != ValKind::Prim || sizeValue->prim != kPrimInt32 ||
        versionValue->kind != ValKind::Prim || versionValue->prim != kPrimInt32) {
        // Something is missing or of the wrong type, and the two calls find out what, in a fixed
        // order. If both numbers turn out fine, `_items` is the missing one. The sizes they may
        // store are of no use, since null is returned.
        const std::string owner = ListName(field);
        if (IntMember(*list, owner, "_size", size) && IntMember(*list, owner, "_version", version))
            Fail(list->offset, owner + " has no member '_items'");
        return nullptr;
    }
    size = static_cast<int32_t>(static_cast<int64_t>(sizeValue->bits));
    version = static_cast<int32_t>(static_cast<int64_t>(versionValue->bits));
    if (items->kind != ValKind::Ref) {
        Fail(list->offset, "_items of " + ListName(field) + " is not an array");
        return nullptr;
    }
    const Obj* array = Find(items->idOrRun);
    if (!array) {
        Fail(list->offset, "_items of " + ListName(field) + " refers to object " + std::to_string(items->idOrRun) +
                               ", which does not exist");
        return nullptr;
    }
    const bool boolArray = array->kind == ObjKind::PrimArray && array->prim == kPrimBoolean;
    // Booleans must lie in the input as raw bytes, while bus entries must be values in the table.
    // BoolList and BusList read `first` accordingly, as a byte offset or as an index.
    const bool wanted = elementKind == "Boolean" ? boolArray : array->kind == ObjKind::RefArray;
    if (!wanted || !array->oneDimension) {
        Fail(array->offset, "_items of " + ListName(field) +
                                (elementKind == "Boolean" ? " is not an array of Boolean" : " is not an array of objects"));
        return nullptr;
    }
    // Both callers depend on this range: BoolList reads `size` bytes from the array without a
    // further test, and the length becomes the capacity, which therefore is never below the count.
    if (size < 0 || size > array->length) {
        Fail(list->offset, ListName(field) + " has _size " + std::to_string(size) + " outside its " +
                               std::to_string(array->length) + " items");
        return nullptr;
    }
    return array;
}

// A null list succeeds with `out` empty. Whether that is acceptable is for Run to decide, which
// allows it for the two later lists and refuses it for 'unlocked'.
bool Reader::BoolList(const Value& v, std::string_view field, std::optional<GrowableList<bool>>& out, size_t at) {
    if (v.kind == ValKind::Null) {
        out.reset();
        return true;
    }
    int32_t size = 0, version = 0;
    const Obj* array = ListParts(v, field, kBoolListPrefix, "Boolean", at, size, version);
    if (!array) return false;
    const uint8_t* bytes = p_ + array->first;
    // Just the entries in use are copied; the rest of the array survives as a number. `_size` 3
    // over an array of 4 gives three entries and capacity 4.
    out = GrowableList<bool>::Restore(std::vector<bool>(bytes, bytes + size), array->length, version);
    return true;
}

bool Reader::BusList(const Value& v, size_t at, GrowableList<BusUpgrade>& out) {
    if (v.kind == ValKind::Null) return Fail(at, ListName("busStats") + " is null");
    int32_t size = 0, version = 0;
    const Obj* array = ListParts(v, "busStats", kBusListPrefix, "BusUpgrade", at, size, version);
    if (!array) return false;

    // Entries are made as the array's records are read, so a claimed size costs nothing.
    // Entries sharing a class layout share the lookup of their members.
    std::vector<BusUpgrade> entries;
    // The array's count takes a run of nulls as one value, so a `_size` of a million over a single
    // run reserves room for one entry.
    entries.reserve(std::min<size_t>(static_cast<size_t>(size), array->count));
    // No class has this index, so the first entry always looks up its members.
    uint32_t layout = UINT32_MAX;
    uint32_t slot[4] = {};
    static constexpr std::string_view kLevels[4] = {"str", "spd", "hnd", "brk"};
    // Stops after `size` entries and leaves the nulls behind them unread. Each turn adds exactly
    // one entry or fails, so `k` and the number of entries stay equal.
    for (uint32_t k = 0; k < array->count && static_cast<int32_t>(entries.size()) < size; ++k) {
        const int32_t index = static_cast<int32_t>(entries.size());
        const Value& e = values_[array->first + k];
        // A null is an error only among the entries in use; a run counts as null at its first
        // element.
        if (e.kind == ValKind::Null || e.kind == ValKind::NullRun) return Fail(array->offset, EntryName(index) + " is null");
        if (e.kind != ValKind::Ref) return Fail(array->offset, EntryName(index) + " is not an object");
        const Obj* o = Find(e.idOrRun);
        if (!o)
            return Fail(array->offset, EntryName(index) + " refers to object " + std::to_string(e.idOrRun) +
                                           ", which does not exist");
        if (o->kind != ObjKind::Class || classes_[o->classIndex].name != kBusUpgrade)
            return Fail(o->offset, EntryName(index) + " is not a BusUpgrade");
        // Entries that share a layout skip the search by name. A stream may also give entries
        // different layouts, and then `slot` is worked out again at each change.
        if (o->classIndex != layout) {
            const ClassInfo& info = classes_[o->classIndex];
            for (int f = 0; f < 4; ++f) {
                uint32_t i = 0;
                while (i < info.memberCount && members_[info.firstMember + i].name != kLevels[f]) ++i;
                if (i == info.memberCount)
                    return Fail(o->offset, EntryName(index) + " has no member '" + std::string(kLevels[f]) + "'");
                // The position within the object, not in the value table, so it fits every object
                // of this class once its own `first` is added.
                slot[f] = i;
            }
            layout = o->classIndex;
        }
        int32_t levels[4];
        for (int f = 0; f < 4; ++f) {
            const Value& lv = values_[o->first + slot[f]];
            if (lv.kind != ValKind::Prim || lv.prim != kPrimInt32)
                return Fail(o->offset, "member '" + std::string(kLevels[f]) + "' of " + EntryName(index) +
                                           " is not an Int32");
            levels[f] = static_cast<int32_t>(static_cast<int64_t>(lv.bits));
        }
        // The values go in by position, so kLevels must keep the order in which BusUpgrade takes
        // them.
        entries.push_back({levels[0], levels[1], levels[2], levels[3]});
    }
    out = GrowableList<BusUpgrade>::Restore(std::move(entries), array->length, version);
    return true;
}

GameDataResult Reader::Run() {
    GameDataResult result;
    // Keeps every offset within the 32-bit fields of Obj, and has to come before any record is
    // read.
    if (size_ > 0x7FFFFFFF) {
        Fail(0, "data of " + std::to_string(size_) + " bytes is too large for a save");
        return {std::nullopt, error_};
    }
    // ---- header
    uint8_t type;
    int32_t rootId, headerId, major, minor;
    if (!U8(type, "the header")) return {std::nullopt, error_};
    if (type != kHeader) {
        Fail(0, "not a serialisation stream (first record type " + std::to_string(type) + ")");
        return {std::nullopt, error_};
    }
    if (!I32(rootId, "the header") || !I32(headerId, "the header") || !I32(major, "the header") ||
        !I32(minor, "the header"))
        return {std::nullopt, error_};
    // The two ids in front of the version take no part in this test. `rootId` is looked up once
    // all objects are known; `headerId` is not used again.
    if (major != 1 || minor != 0) {
        Fail(1, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        return {std::nullopt, error_};
    }

    // ---- records up to the end record
    for (;;) {
        const size_t at = pos_;
        // Tested apart from the read so that a stream cut between two records says that its end
        // record is missing.
        if (Left() == 0) {
            Fail(at, "data ends before the end record");
            return {std::nullopt, error_};
        }
        type = p_[pos_++];
        // Reading stops here, so whatever follows the end record, such as padding, is ignored.
        if (type == kMessageEnd) break;
        const bool ok = type == kBinaryLibrary ? Library(at) : ReadRecord(type, at, 0, nullptr);
        if (!ok) return {std::nullopt, error_};
    }

    // ---- object index
    int32_t minId = 1, maxId = 0;
    // `minId` starts at 1 and thus drops to 0 or below only through a negative id. Without any
    // objects `maxId` stays 0, and the lookup of the root then fails in the ordinary way.
    for (const Obj& o : objs_) {
        minId = std::min(minId, o.id);
        maxId = std::max(maxId, o.id);
    }
    // The table by id is used while it stays in proportion to the number of objects: 10 objects
    // allow ids up to 36. A lone object with id 1000000 goes to the sorted pairs and does not cost
    // a million slots.
    if (minId > 0 && static_cast<size_t>(maxId) <= 2 * objs_.size() + 16) {
        dense_.assign(static_cast<size_t>(maxId) + 1, UINT32_MAX);
        for (uint32_t i = 0; i < objs_.size(); ++i) {
            uint32_t& slot = dense_[static_cast<size_t>(objs_[i].id)];
            // ClassRecord has noticed repeated ids only where both records spell out a layout;
            // this test covers objects of every kind.
            if (slot != UINT32_MAX) {
                Fail(objs_[i].offset, "object id " + std::to_string(objs_[i].id) + " defined twice");
                return {std::nullopt, error_};
            }
            slot = i;
        }
    } else {
        index_.reserve(objs_.size());
        for (uint32_t i = 0; i < objs_.size(); ++i) index_.emplace_back(objs_[i].id, i);
        // Sorting by id and then by index puts equal ids side by side, and the message names the
        // one that was read later.
        std::sort(index_.begin(), index_.end());
        for (size_t i = 1; i < index_.size(); ++i)
            if (index_[i].first == index_[i - 1].first) {
                Fail(objs_[index_[i].second].offset, "object id " + std::to_string(index_[i].first) + " defined twice");
                return {std::nullopt, error_};
            }
    }

    // ---- the record
    const Obj* root = Find(rootId);
    if (!root) {
        Fail(1, "root object " + std::to_string(rootId) + " does not exist");
        return {std::nullopt, error_};
    }
    // The root is found by the header's id, so it need not be the first object in the stream.
    if (root->kind != ObjKind::Class || classes_[root->classIndex].name != kGameData) {
        Fail(root->offset, "root object is not a GameData");
        return {std::nullopt, error_};
    }

    GameData data;
    const ClassInfo& info = classes_[root->classIndex];
    enum Field { kMulti, kAds, kUnlocked, kKlakson, kShd, kBus, kCoin, kFieldCount };
    static constexpr std::string_view kNames[kFieldCount] = {"multiPlier2X", "removedAds", "unlocked", "klaksonUnlocked",
                                                             "shdUnlocked",  "busStats",   "coin"};
    // Members are matched by name and may come in any order; null marks one that the stream lacks.
    // The pointers remain good because the value table no longer changes.
    const Value* fields[kFieldCount] = {};
    for (uint32_t i = 0; i < info.memberCount; ++i) {
        const std::string_view name = members_[info.firstMember + i].name;
        for (int f = 0; f < kFieldCount; ++f) {
            if (name != kNames[f]) continue;
            if (fields[f]) {
                Fail(root->offset, "GameData has member '" + std::string(name) + "' twice");
                return {std::nullopt, error_};
            }
            fields[f] = &values_[root->first + i];
        }
        // members of later versions are ignored
    }
    // The five members that must be there. 'klaksonUnlocked' and 'shdUnlocked' are left out, since
    // a stream without them is accepted.
    for (int f : {kMulti, kAds, kUnlocked, kBus, kCoin})
        if (!fields[f]) {
            Fail(root->offset, "GameData has no member '" + std::string(kNames[f]) + "'");
            return {std::nullopt, error_};
        }
    for (int f : {kMulti, kAds}) {
        const Value& v = *fields[f];
        if (v.kind != ValKind::Prim || v.prim != kPrimBoolean) {
            Fail(root->offset, "member '" + std::string(kNames[f]) + "' of GameData is not a Boolean");
            return {std::nullopt, error_};
        }
    }
    data.multiPlier2X = fields[kMulti]->bits != 0;
    data.removedAds = fields[kAds]->bits != 0;
    if (!IntMember(*root, "GameData", "coin", data.coin)) return {std::nullopt, error_};

    // BoolList reports null through an optional, which this list, unlike the two later ones, does
    // not have in the record. It is therefore unwrapped after the test for null.
    std::optional<GrowableList<bool>> unlocked;
    if (!BoolList(*fields[kUnlocked], "unlocked", unlocked, root->offset)) return {std::nullopt, error_};
    if (!unlocked) {
        Fail(root->offset, "list 'unlocked' is null");
        return {std::nullopt, error_};
    }
    data.unlocked = std::move(*unlocked);
    // A member missing from the stream skips BoolList, so without the resets the list would keep
    // whatever a new GameData starts with.
    data.klaksonUnlocked.reset();
    data.shdUnlocked.reset();
    if (fields[kKlakson] && !BoolList(*fields[kKlakson], "klaksonUnlocked", data.klaksonUnlocked, root->offset))
        return {std::nullopt, error_};
    if (fields[kShd] && !BoolList(*fields[kShd], "shdUnlocked", data.shdUnlocked, root->offset))
        return {std::nullopt, error_};
    if (!BusList(*fields[kBus], root->offset, data.busStats)) return {std::nullopt, error_};

    // Set as the very last step, so a failure in any list leaves no partly filled record behind.
    result.record = std::move(data);
    return result;
}

}  // namespace

// The Reader goes away at the end of this line. The result holds copies of its own, both the lists
// and the message, so it can outlive `bytes` and the next use of the thread's tables.
GameDataResult DecodeGeneral(std::span<const uint8_t> bytes) { return Reader(bytes).Run(); }

}  // namespace nrbf
