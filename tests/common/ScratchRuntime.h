#pragma once
// A fresh runtime on private data and config directories under the temporary directory,
// all removed again when it goes.
#include "host/Log.h"
#include "host/Runtime.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace testcommon {

class ScratchRuntime {
public:
    explicit ScratchRuntime(const std::string& prefix, uint64_t seed = 7) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
        dir = pattern;
        host::Log::SetEcho(false);
        host::Runtime::Options o;
        o.dataDir = dir / "data";
        o.configDir = dir / "config";
        o.seed = seed;
        rt = std::make_unique<host::Runtime>(o);
    }
    ~ScratchRuntime() {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ScratchRuntime(const ScratchRuntime&) = delete;
    ScratchRuntime& operator=(const ScratchRuntime&) = delete;

    std::filesystem::path dir;
    std::unique_ptr<host::Runtime> rt;
};

}  // namespace testcommon
