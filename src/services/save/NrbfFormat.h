#pragma once
// What the save file's writer and its two readers share: the names the record's object
// graph fixes and the record, member and primitive type codes of the format.
#include <cstdint>
#include <string_view>

namespace nrbf {

// Names the object graph of the record fixes.
inline constexpr std::string_view kAssembly = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kBoolList =
    "System.Collections.Generic.List`1[[System.Boolean, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
inline constexpr std::string_view kBusList =
    "System.Collections.Generic.List`1[[BusUpgrade, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, "
    "PublicKeyToken=null]]";
// Older builds of the platform name a different core library version, so lists are
// recognised by their element type only.
inline constexpr std::string_view kBoolListPrefix = "System.Collections.Generic.List`1[[System.Boolean,";
inline constexpr std::string_view kBusListPrefix = "System.Collections.Generic.List`1[[BusUpgrade,";
inline constexpr std::string_view kGameData = "GameData";
inline constexpr std::string_view kBusUpgrade = "BusUpgrade";
inline constexpr std::string_view kBusUpgradeArray = "BusUpgrade[]";

inline constexpr int32_t kRootId = 1;
inline constexpr int32_t kLibraryId = 2;
inline constexpr int32_t kFirstListId = 3;

// Record types.
enum Rec : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};

// Member types.
enum BinType : uint8_t {
    kBtPrimitive = 0,
    kBtString = 1,
    kBtObject = 2,
    kBtSystemClass = 3,
    kBtClass = 4,
    kBtObjectArray = 5,
    kBtStringArray = 6,
    kBtPrimitiveArray = 7,
};

// Primitive types.
enum Prim : uint8_t {
    kPrimBoolean = 1,
    kPrimByte = 2,
    kPrimChar = 3,
    kPrimDecimal = 5,
    kPrimDouble = 6,
    kPrimInt16 = 7,
    kPrimInt32 = 8,
    kPrimInt64 = 9,
    kPrimSByte = 10,
    kPrimSingle = 11,
    kPrimTimeSpan = 12,
    kPrimDateTime = 13,
    kPrimUInt16 = 14,
    kPrimUInt32 = 15,
    kPrimUInt64 = 16,
    kPrimNull = 17,
    kPrimString = 18,
};

}  // namespace nrbf
