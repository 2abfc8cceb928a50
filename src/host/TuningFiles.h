#pragma once
// The game's read-only data files (tuning tables, sound recipes): where they are and how
// one is read. They sit in the folder "data" beside the executable (the build tree has a
// link to the source's data/ there), or in <prefix>/share/parapap/data for an installed
// game; $PARAPAP_GAME_DATA names another folder and wins over both. No path of the source
// tree is built into the program.
#include "host/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class TuningFiles {
public:
    static constexpr const char* kEnvVar = "PARAPAP_GAME_DATA";

    // The folder the game reads from: the override of SetDir, else the first of
    // $PARAPAP_GAME_DATA, <exe dir>/data, <exe dir>/<installed relative path>. Empty (and
    // `error` naming every place looked at) when none is a folder; a set variable that
    // names no folder is an error of its own and no other place is tried.
    static std::filesystem::path Dir(std::string* error = nullptr);
    // The same search from an explicit variable value (null: unset) and executable folder.
    static std::filesystem::path Find(const char* envValue, const std::filesystem::path& exeDir,
                                      std::string* error = nullptr);
    // Full path of one file of the folder (a name under an empty folder when none is found).
    static std::filesystem::path PathOf(std::string_view file);

    // Reads `file` of the folder as a JSON object. Empty optional and `error` ("data file
    // '<path>': <why>") when the folder or the file is missing, unreadable, not JSON or not
    // an object.
    static std::optional<nlohmann::json> Read(std::string_view file, std::string* error = nullptr);
    static std::optional<nlohmann::json> ReadPath(const std::filesystem::path& path, std::string* error = nullptr);

    // Tests point the game at a folder of their own; an empty path restores the search.
    static void SetDir(const std::filesystem::path& dir);
};

// Tuning of type T read from `file` through T::FromJson(json, T&, std::string* error):
// what the file sets over T's built-in values. A file that cannot be read leaves them
// all, a bad value keeps its own; either way with one error line naming the file.
template <class T>
T LoadTuning(const std::filesystem::path& file) {
    T t;
    std::string error;
    if (const auto j = TuningFiles::ReadPath(file, &error); !j)
        Log::Error(error + "; built-in values used");
    else if (!T::FromJson(*j, t, &error))
        Log::Error("data file '" + file.string() + "': " + error + "; that value keeps its built-in default");
    return t;
}

}  // namespace host
