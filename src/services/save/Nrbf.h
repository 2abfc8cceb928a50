#pragma once
// The save file's binary encoding: the published .NET remoting binary format (MS-NRBF),
// written exactly as the reference serialiser writes our record and read back from any
// stream of the shapes that format allows for it. The writer (NrbfWriter.cpp), the general
// reader (NrbfReader.cpp) and the reader of the writer's own layout (NrbfLayoutReader.cpp)
// share the format's codes (NrbfFormat.h).
#include "services/save/GameData.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nrbf {

// The length of the stream of `data`, and the stream written at `out` (which has room
// for that many bytes).
size_t EncodedSize(const GameData& data);
void EncodeAt(const GameData& data, uint8_t* out);

// Appends the stream of `data` to `out` (no padding).
void Encode(const GameData& data, std::vector<uint8_t>& out);
std::vector<uint8_t> Encode(const GameData& data);

// The capacity the growable memory buffer of the reference serialiser reaches when it
// writes the stream of `data` (at least the stream's length): 256 bytes at the first
// write, doubled when a write does not fit, or just large enough for a large write.
size_t BufferCapacity(const GameData& data);

// Decodes the record from the start of `bytes`. Never reads outside `bytes`, never
// allocates more than the input can justify; a bad stream gives a message naming what
// is wrong and the offset where it was found.
GameDataResult Decode(std::span<const uint8_t> bytes);
// The same without the fast path for streams laid out exactly as the reference writes
// them (tests and the fuzzer compare the two).
GameDataResult DecodeGeneral(std::span<const uint8_t> bytes);

}  // namespace nrbf
