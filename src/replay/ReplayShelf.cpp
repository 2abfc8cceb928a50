/*
 * Stores replays as files in one folder and reads them back. Keep writes a finished run under its
 * clock time, trims the oldest run files, and then, for a run that ended in a game over, compares
 * it with what Best loads for that mode and stage. No index is held in memory: the folder is the
 * only state, so Best and List read the files afresh on each call.
 */
#include "replay/ReplayShelf.h"
#include "replay/ReplayIdentity.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <tuple>

namespace replay {

std::filesystem::path ReplayShelf::BestPath(int mode, int stage) const {
    return dir_ / ("best-" + std::to_string(mode) + "-" + std::to_string(stage) + ".ppr");
}

std::optional<Replay> ReplayShelf::Best(int mode, int stage) const {
    std::error_code ec;
    const auto path = BestPath(mode, stage);
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto r = Replay::Load(path.string(), nullptr);
    // A file whose stored mode or stage differs from the ones asked for counts as no best, so Keep
    // then writes over it.
    if (!r || !Playable(*r).empty() || r->mode != mode || r->stage != stage) return std::nullopt;
    return r;
}

std::filesystem::path ReplayShelf::TrackPath(int mode, int stage) const {
    return dir_ / ("best-" + std::to_string(mode) + "-" + std::to_string(stage) + ".track");
}

bool ReplayShelf::Keep(const Replay& r, std::string* error, bool* becameBest) {
    if (becameBest) *becameBest = false;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        if (error) *error = "cannot make the folder " + dir_.string() + ": " + ec.message();
        return false;
    }
    // zero-padded, so the names sort by time
    char name[48];
    // A clock of 5000 gives "run-000000000005000.ppr"; a negative clock is raised to 0, as a minus
    // sign would upset the name order. Runs with equal clocks share one name.
    std::snprintf(name, sizeof name, "run-%015lld.ppr", static_cast<long long>(std::max<int64_t>(r.clockMs, 0)));
    if (!r.Save((dir_ / name).string(), error)) return false;
    std::vector<std::filesystem::path> runs;
    for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.rfind("run-", 0) == 0 && it->path().extension() == ".ppr") runs.push_back(it->path());
    }
    std::sort(runs.begin(), runs.end());
    // The list is sorted by name, so the front is the oldest. The entry leaves the list even when
    // its file cannot be removed, which lets the loop end.
    while (runs.size() > kLastRuns) {
        std::filesystem::remove(runs.front(), ec);
        runs.erase(runs.begin());
    }
    if (!r.gameOver) return true;
    const auto best = Best(r.mode, r.stage);
    // An equal score keeps the older best.
    if (best && best->totalScore >= r.totalScore) return true;
    if (!r.Save(BestPath(r.mode, r.stage).string(), error)) return false;
    // Left in place, the track would be paired with a replay it was not made from.
    std::filesystem::remove(TrackPath(r.mode, r.stage), ec);  // the old best's
    if (becameBest) *becameBest = true;
    return true;
}

std::vector<ShelfEntry> ReplayShelf::List() const {
    std::vector<ShelfEntry> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string n = it->path().filename().string();
        const bool best = n.rfind("best-", 0) == 0;
        if ((!best && n.rfind("run-", 0) != 0) || it->path().extension() != ".ppr") continue;
        const auto r = Replay::Load(it->path().string(), nullptr);
        if (!r) continue;
        out.push_back({it->path(), best, r->mode, r->stage, r->totalScore, r->coins, r->seconds, r->clockMs});
    }
    std::sort(out.begin(), out.end(), [](const ShelfEntry& a, const ShelfEntry& b) {
        if (a.best != b.best) return a.best;
        if (a.best) return std::tie(a.mode, a.stage) < std::tie(b.mode, b.stage);
        return a.clockMs > b.clockMs;
    });
    return out;
}

}  // namespace replay
