#pragma once
// A fresh runtime on private data and config directories under the temporary directory,
// all removed again when it goes; ScratchDir is the folder alone, for fixtures and
// benchmarks that make (and remake) their runtimes themselves.
#include "host/Log.h"
#include "host/Runtime.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace testcommon {

// /dev/shm where there is one (benchmarks: no disk time in the figures), else the
// temporary directory.
inline std::filesystem::path MemoryRoot() {
    std::error_code ec;
    const std::filesystem::path shm("/dev/shm");
    return std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
}

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix, const std::filesystem::path& root = std::filesystem::temp_directory_path()) {
        std::string pattern = (root / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
        dir = pattern;
        host::Log::SetEcho(false);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // A runtime's options with `seed` and its folders in here ("config" and "data", or
    // "TAG-config" and "TAG-data").
    host::Runtime::Options Options(uint64_t seed, const std::string& tag = "") const {
        host::Runtime::Options o;
        const std::string prefix = tag.empty() ? "" : tag + "-";
        o.dataDir = dir / (prefix + "data");
        o.configDir = dir / (prefix + "config");
        o.seed = seed;
        return o;
    }

    std::filesystem::path dir;
};

class ScratchRuntime : public ScratchDir {
public:
    explicit ScratchRuntime(const std::string& prefix, uint64_t seed = 7)
        : ScratchDir(prefix), rt(std::make_unique<host::Runtime>(Options(seed))) {}
    ~ScratchRuntime() { rt.reset(); }  // before the folder goes

    std::unique_ptr<host::Runtime> rt;
};

}  // namespace testcommon
