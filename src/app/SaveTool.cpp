/*
 * Command-line access to save files: it decodes one to JSON, builds one from JSON, checks one, or
 * shows what the player owns. RunSaveTool picks the command and checks its argument count. The
 * three reading commands share Decode, which applies the size limit and turns every failure into
 * one line of text, while encode goes the opposite way through GameDataText and nrbf. Results go
 * to stdout and errors to stderr, so the JSON can be piped. Exit codes are 0 for success, 1 for a
 * failed command and 2 for wrong usage.
 */
#include "app/SaveTool.h"

#include "host/Files.h"
#include "services/MemoryManager.h"
#include "services/save/GameData.h"
#include "services/save/GameDataText.h"
#include "services/save/Nrbf.h"
#include "services/save/SaveLoad.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// The tool reads and writes save files of the size the game reads, and no larger.
constexpr uintmax_t kMaxSaveBytes = GameData::kMaxFileBytes;
// A description spells every list entry out as text, several bytes for each byte of the
// file it stands for.
constexpr uintmax_t kMaxDescriptionBytes = 8 * kMaxSaveBytes;
constexpr const char* kUsage =
    "usage: parapap save decode FILE | encode DESCRIPTION.json OUT | check FILE | show [--json]";

constexpr const char* kHelp =
    "  decode FILE                  print the record in FILE as description JSON:\n"
    "                               {\"record\": <text form>, \"lists\": {\"unlocked\": {\"capacity\": C, \"version\": V}, ...}}\n"
    "  encode DESCRIPTION.json OUT  write the save file that description stands for\n"
    "  check FILE                   exit 0 and a one-line summary when FILE decodes, else exit 1 and why\n"
    "  show [--json]                the save file of the data directory (--data-dir DIR, default\n"
    "                               $XDG_DATA_HOME/parapap): balance, buses, bodies, horn tunes, levels\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "parapap save: %s (%s)\n", why.c_str(), kUsage);
    return 2;
}

int Failed(const std::string& line) {
    std::fprintf(stderr, "parapap save: %s\n", line.c_str());
    return 1;
}

// The record in `file`, or a line saying why there is none.
std::optional<GameData> Decode(const fs::path& file, std::string& why) {
    std::string error;
    // The limit is handed to the read itself, so an oversized file need not be loaded before it is
    // turned down.
    const auto bytes = host::ReadFileBytes(file, &error, kMaxSaveBytes);
    if (!bytes) {
        why = error;
        return std::nullopt;
    }
    GameDataResult r = GameData::FromBytes(*bytes);
    if (!r) {
        // The parser sees bytes and not a path, so the file name is added here.
        why = file.string() + ": " + r.error;
        return std::nullopt;
    }
    return std::move(r.record);
}

// Counts the true entries, not the length: for true, false, true this gives 2, while OwnedIndices
// gives [0,2] and IndexText "0, 2".
int Owned(const GrowableList<bool>& list) {
    int n = 0;
    for (bool b : list.items()) n += b ? 1 : 0;
    return n;
}

nlohmann::ordered_json OwnedIndices(const GrowableList<bool>& list) {
    // Created as an array explicitly, because a default JSON value is null and a list with nothing
    // owned has to print as [].
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (int i = 0; i < list.Count(); ++i)
        if (list[static_cast<size_t>(i)]) a.push_back(i);
    return a;
}

std::string IndexText(const GrowableList<bool>& list) {
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        if (list[static_cast<size_t>(i)]) s += (s.empty() ? "" : ", ") + std::to_string(i);
    return s.empty() ? "none" : s;
}

// "1 bus", "12 buses"
std::string Counted(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The body and horn-tune lists are optional in the record and must be tested before use. With 12
// buses of which 3 are owned, the text starts "12 buses (3 owned), ". For bodies the owned count
// is given without a total.
std::string Summary(const GameData& d) {
    std::string s = Counted(d.unlocked.Count(), "bus", "buses") + " (" + std::to_string(Owned(d.unlocked)) + " owned), ";
    s += d.shdUnlocked ? Counted(Owned(*d.shdUnlocked), "body", "bodies") + " owned, " : "no body list, ";
    s += d.klaksonUnlocked ? Counted(d.klaksonUnlocked->Count(), "horn tune", "horn tunes") + " (" +
                                 std::to_string(Owned(*d.klaksonUnlocked)) + " owned), "
                           : "no horn-tune list, ";
    // The stored coin number is not shown as the balance directly; it is converted by
    // MemoryManager first. Both are printed so that they can be compared.
    s += "balance " + std::to_string(MemoryManager::BalanceFromStored(d.coin)) + " (stored coin " +
         std::to_string(d.coin) + ")";
    return s;
}

int DecodeCommand(const std::string& file) {
    std::string why;
    const std::optional<GameData> d = Decode(file, why);
    if (!d) return Failed(why);
    std::printf("%s\n", GameDataText::DescribeText(*d).c_str());
    return 0;
}

// All checks on the description, the output name and the size come before the write, so a refused
// description leaves an existing OUT file as it was.
int EncodeCommand(const std::string& description, const std::string& out) {
    std::string error;
    const auto text = host::ReadFileBytes(description, &error, kMaxDescriptionBytes);
    if (!text) return Failed(error);
    // The view points into `text` without copying, so `text` must stay alive during the parse.
    const GameDataResult r =
        GameDataText::FromDescriptionText(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (!r) return Failed(description + ": " + r.error);
    const fs::path outPath(out);
    // A path ending in a slash, such as "saves/", has an empty file name and would name a
    // directory.
    if (outPath.filename().empty()) return Failed("'" + out + "' is not a file name");
    // A bare name such as "out.dat" has an empty parent path, which stands for the current
    // directory.
    const fs::path dir = outPath.parent_path().empty() ? fs::path(".") : outPath.parent_path();
    const std::vector<uint8_t> bytes = nrbf::Encode(*r.record);
    // A description within its own limit can still encode to more than a save may hold. Without
    // this test the tool could write a file that its own check command refuses.
    if (bytes.size() > kMaxSaveBytes)
        return Failed(description + ": the save file would take " + std::to_string(bytes.size()) +
                      " bytes, more than the " + std::to_string(kMaxSaveBytes) + " the game reads");
    if (!host::WriteFileAtomic(dir / outPath.filename(), bytes, &error)) return Failed(error);
    std::printf("wrote %zu bytes to %s\n", bytes.size(), out.c_str());
    return 0;
}

int CheckCommand(const std::string& file) {
    std::string why;
    const std::optional<GameData> d = Decode(file, why);
    if (!d) return Failed(why);
    std::printf("%s: ok, %s\n", file.c_str(), Summary(*d).c_str());
    return 0;
}

int ShowCommand(const fs::path& dataDir, bool json) {
    const fs::path file = dataDir / SaveLoad::filename;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and goes on to
    // Decode, which reports the read failure instead of "no save file yet". The error code
    // overload keeps a failed lookup from throwing.
    if (!fs::exists(fs::symlink_status(file, ec))) return Failed("no save file in '" + dataDir.string() + "' yet");
    std::string why;
    const std::optional<GameData> d = Decode(file, why);
    if (!d) return Failed(why);
    const int balance = MemoryManager::BalanceFromStored(d->coin);
    if (json) {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        j["file"] = file.string();
        j["balance"] = balance;
        j["storedCoin"] = d->coin;
        j["multiPlier2X"] = d->multiPlier2X;
        j["removedAds"] = d->removedAds;
        j["buses"] = d->unlocked.Count();
        j["busesOwned"] = OwnedIndices(d->unlocked);
        // A list missing from the file becomes null, which readers can tell apart from [], a list
        // that is there with nothing owned. The two horn-tune fields follow the same rule.
        j["bodiesOwned"] = d->shdUnlocked ? OwnedIndices(*d->shdUnlocked) : nlohmann::ordered_json();
        j["hornTunes"] = d->klaksonUnlocked ? nlohmann::ordered_json(d->klaksonUnlocked->Count()) : nlohmann::ordered_json();
        j["hornTunesOwned"] = d->klaksonUnlocked ? OwnedIndices(*d->klaksonUnlocked) : nlohmann::ordered_json();
        nlohmann::ordered_json levels = nlohmann::ordered_json::array();
        for (int i = 0; i < d->busStats.Count(); ++i) {
            const BusUpgrade& b = d->busStats[static_cast<size_t>(i)];
            // The JSON library turns a brace list of pairs that each start with a string into an
            // object, so every level entry has named fields.
            levels.push_back({{"bus", i}, {"str", b.str}, {"spd", b.spd}, {"hnd", b.hnd}, {"brk", b.brk}});
        }
        j["levels"] = std::move(levels);
        // dump without an indent puts the whole object on one line.
        std::printf("%s\n", j.dump().c_str());
        return 0;
    }
    std::printf("save file:   %s\n", file.string().c_str());
    std::printf("balance:     %d coins\n", balance);
    std::printf("2x coins:    %s, adverts removed: %s\n", d->multiPlier2X ? "yes" : "no", d->removedAds ? "yes" : "no");
    std::printf("buses:       %d of %d owned: %s\n", Owned(d->unlocked), d->unlocked.Count(),
                IndexText(d->unlocked).c_str());
    if (d->shdUnlocked)
        std::printf("bodies:      %d owned: %s\n", Owned(*d->shdUnlocked), IndexText(*d->shdUnlocked).c_str());
    else
        std::printf("bodies:      not in this file (an older save)\n");
    if (d->klaksonUnlocked)
        std::printf("horn tunes:  %d of %d owned: %s\n", Owned(*d->klaksonUnlocked), d->klaksonUnlocked->Count(),
                    IndexText(*d->klaksonUnlocked).c_str());
    else
        std::printf("horn tunes:  not in this file (an older save)\n");
    // The heading gives the order of the four numbers in each row: str, spd, hnd, brk. Keep both
    // in step.
    std::printf("levels (fuel tank, top speed, handling, brake):\n");
    for (int i = 0; i < d->busStats.Count(); ++i) {
        const BusUpgrade& b = d->busStats[static_cast<size_t>(i)];
        std::printf("  bus %2d: %d %d %d %d\n", i, b.str, b.spd, b.hnd, b.brk);
    }
    return 0;
}

}  // namespace

int RunSaveTool(const std::vector<std::string>& args, const fs::path& dataDir) {
    if (args.empty()) return Usage("which command?");
    const std::string& cmd = args[0];
    // Arguments after the command name: for encode, a description and OUT this is 2. The counts
    // are checked before args[1] or args[2] is read.
    const size_t n = args.size() - 1;
    // Asked-for help goes to stdout with exit code 0, unlike the usage line of a mistake; further
    // arguments are ignored.
    if (cmd == "help" || cmd == "--help" || cmd == "-h") {
        std::printf("%s\n%s", kUsage, kHelp);
        return 0;
    }
    if (cmd == "decode") return n == 1 ? DecodeCommand(args[1]) : Usage("decode takes one FILE");
    if (cmd == "encode") return n == 2 ? EncodeCommand(args[1], args[2]) : Usage("encode takes DESCRIPTION.json and OUT");
    if (cmd == "check") return n == 1 ? CheckCommand(args[1]) : Usage("check takes one FILE");
    if (cmd == "show") {
        if (n == 0) return ShowCommand(dataDir, false);
        if (n == 1 && args[1] == "--json") return ShowCommand(dataDir, true);
        return Usage("show takes only --json");
    }
    return Usage("unknown command '" + cmd + "'");
}
