#pragma once
// Runs a shell command line for tests that drive the parapap executable: its standard
// output and its exit code.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace testing_common {

struct CommandResult {
    int code = -1;  // exit code; -1 when it could not start or did not exit normally
    std::string out;
};

// The game's executable: $PARAPAP_BIN when ctest names it, else the one built beside this
// test binary.
inline std::string GameBinary() {
    if (const char* bin = std::getenv("PARAPAP_BIN"); bin && *bin) return bin;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "parapap").string();
}

inline CommandResult RunCommand(const std::string& commandLine) {
    CommandResult r;
    FILE* p = ::popen(commandLine.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace testing_common
