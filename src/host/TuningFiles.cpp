/*
 * Finds the folder of the game's JSON data and parses single files from it. The folder is worked
 * out again on each call, unless SetDir has stored an override in the one static path that all
 * callers share. Failures travel up as an empty path or optional, and Read prefixes the search's
 * reason with the file it was asked for.
 */
#include "host/TuningFiles.h"

#include "host/Files.h"

#include <cstdlib>
#include <system_error>

#ifndef PARAPAP_INSTALLED_DATA
#define PARAPAP_INSTALLED_DATA "../share/parapap/data"
#endif

namespace host {
namespace fs = std::filesystem;

namespace {

fs::path& Override() {
    static fs::path dir;
    return dir;
}

bool IsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Linux's /proc link names the running binary. If it cannot be read the result is empty, and Find
// then accepts neither of the places relative to it.
fs::path ExeDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

fs::path TuningFiles::Find(const char* envValue, const fs::path& exeDir, std::string* error) {
    if (envValue && *envValue) {
        if (IsDir(envValue)) return envValue;
        if (error) *error = std::string("game data: ") + kEnvVar + " names '" + envValue + "', which is not a folder";
        return {};
    }
    const fs::path beside = exeDir / "data";
    // The ".." is folded as text, without touching the disk: with the default macro, /opt/bin
    // becomes /opt/share/parapap/data.
    const fs::path installed = (exeDir / PARAPAP_INSTALLED_DATA).lexically_normal();
    for (const fs::path& p : {beside, installed})
        if (!exeDir.empty() && IsDir(p)) return p;
    if (error)
        *error = "game data: no folder '" + beside.string() + "' nor '" + installed.string() + "' (set " + kEnvVar +
                 " to the folder of the game's data files)";
    return {};
}

fs::path TuningFiles::Dir(std::string* error) {
    if (!Override().empty()) return Override();
    return Find(std::getenv(kEnvVar), ExeDir(), error);
}

fs::path TuningFiles::PathOf(std::string_view file) { return Dir() / fs::path(file); }

std::optional<nlohmann::json> TuningFiles::ReadPath(const fs::path& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "data file '" + path.string() + "': " + why;
        return std::nullopt;
    };
    std::string readError;
    const auto bytes = ReadFileBytes(path, &readError, uintmax_t{16} << 20);
    if (!bytes) return fail("cannot be read");
    // The final false turns parse exceptions off, so bad text comes back as a discarded value,
    // tested next.
    const nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("not a JSON object");
    return j;
}

std::optional<nlohmann::json> TuningFiles::Read(std::string_view file, std::string* error) {
    std::string why;
    const fs::path dir = Dir(&why);
    if (dir.empty()) {
        if (error) *error = "data file '" + std::string(file) + "': " + why;
        return std::nullopt;
    }
    return ReadPath(dir / fs::path(file), error);
}

void TuningFiles::SetDir(const fs::path& dir) { Override() = dir; }

}  // namespace host
