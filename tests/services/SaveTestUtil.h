/*
 * Gives the save tests their inputs and a place to write. A test takes a name from the fixture
 * list, adds ".json" for the description or ".wk" for the save file, and reads it from the source
 * tree as text or raw bytes. Output goes into a scratch directory, so the fixtures themselves stay
 * unchanged.
 */
#pragma once
// Helpers shared by the save tests: fixture files and scratch directories.
#include "common/ScratchRuntime.h"
#include "common/TextFile.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace savetest {

inline std::filesystem::path FixtureDir() {
    return std::filesystem::path(PARAPAP_SOURCE_DIR) / "tests" / "services" / "fixtures" / "save";
}

inline const std::vector<std::string>& FixtureNames() {
    static const std::vector<std::string> names = {"fresh", "typical", "single_bus", "flags", "old_no_tunes",
                                                   "old_no_bodies"};
    return names;
}

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

using testcommon::ReadText;

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Strips trailing line ends only; spaces and inner line breaks stay.
inline std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// A fresh empty directory under the system's temporary directory, removed afterwards.
class ScratchDir : public testcommon::ScratchDir {
public:
    ScratchDir() : testcommon::ScratchDir("parapap-save-test") {}
    const std::filesystem::path& path() const { return dir; }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to make lists
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace savetest
