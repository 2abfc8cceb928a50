/*
 * Decides whether a recording can be reproduced here, by comparing its version and data digest
 * with the same two values the recorder stamps into each new run.
 */
#include "replay/ReplayIdentity.h"

#include "host/TuningFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#ifndef PARAPAP_VERSION
#define PARAPAP_VERSION "0.0.0"
#endif

namespace replay {

const std::string& GameVersion() {
    static const std::string v = PARAPAP_VERSION;
    return v;
}

uint64_t DataDigest() {
    // Computed at the first call and kept, so files changed later do not alter it; without a data
    // directory it is the bare basis.
    static const uint64_t digest = [] {
        uint64_t h = kFnvBasis;
        const std::filesystem::path dir = host::TuningFiles::Dir();
        if (dir.empty()) return h;
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
        // Directory order is unspecified and the hash depends on order, so the paths are sorted
        // first.
        std::sort(files.begin(), files.end());
        std::vector<char> buf(1 << 16);
        for (const auto& f : files) {
            const std::string rel = std::filesystem::relative(f, dir, ec).generic_string();
            // The extra byte is the string's terminating zero, which keeps the name apart from the
            // contents.
            h = Fnv(h, rel.data(), rel.size() + 1);
            std::ifstream in(f, std::ios::binary);
            // The last short block fails the read but leaves gcount above 0: 70000 bytes hash as
            // 65536, then 4464.
            while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
                h = Fnv(h, buf.data(), static_cast<size_t>(in.gcount()));
        }
        return h;
    }();
    return digest;
}

std::string Playable(const Replay& r) {
    if (r.version != GameVersion())
        return "the replay was recorded by Parapap " + r.version + "; this is Parapap " + GameVersion();
    if (r.dataDigest != DataDigest()) return "the replay was recorded with other game data files";
    return {};
}

}  // namespace replay
