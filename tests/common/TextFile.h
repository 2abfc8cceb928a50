#pragma once
// The whole of a file as text (empty when it cannot be read): logs, outputs and stored
// files the tests look into.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testcommon {

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testcommon
