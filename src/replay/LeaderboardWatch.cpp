/*
 * Takes a leaderboard entry from the screen to a replay playing in its own window. Attach gives
 * the screen a callback into Watch, which starts one download at a time. Arrived then decodes the
 * bytes, compares version and game data, saves the replay to File() and hands that path to
 * ReplayListPanel::watch. A step that fails shows its reason in both languages and ends the
 * attempt.
 */
#include "replay/LeaderboardWatch.h"

#include "host/Files.h"
#include "host/Runtime.h"
#include "replay/Replay.h"
#include "replay/ReplayIdentity.h"
#include "replay/ReplayListPanel.h"
#include "replay/ReplayShelf.h"

#include <span>
#include <system_error>

// The name is fixed, so every watched replay goes to the same path.
std::filesystem::path LeaderboardWatch::File() {
    return replay::ReplayShelf(host::Runtime::Current().data().path()).dir() / kFile;
}

void LeaderboardWatch::Attach(LeaderboardScreen* screen) {
    screen_ = screen;
    // The callback holds a Ref and tests it before use, because the screen may call after this
    // object has gone.
    if (screen)
        screen->watch = [self = host::Ref<LeaderboardWatch>(this)](const host::LeaderboardEntry& e) {
            if (self) self->Watch(e);
        };
}

void LeaderboardWatch::OnDestroy() {
    if (screen_) screen_->watch = nullptr;
}

void LeaderboardWatch::Status(const std::string& english, const std::string& indonesian) {
    if (screen_) screen_->Status(english, indonesian);
}

void LeaderboardWatch::Watch(const host::LeaderboardEntry& entry) {
    // A choice made during a download is dropped, not queued.
    if (downloading_ || entry.replay.empty()) return;
    // Tested before the download, so nothing is fetched that this build has no way to show.
    if (!ReplayListPanel::watch) {
        Status("Replays are watched in the desktop game.", "Tayangan ulang ditonton di game desktop.");
        return;
    }
    // Set before the request, so an answer that comes from within LoadReplay still clears it.
    downloading_ = true;
    Status("Downloading the run of " + entry.name + "...", "Mengunduh permainan " + entry.name + "...");
    host::Runtime::Current().playGames().LoadReplay(
        entry.replay, [self = host::Ref<LeaderboardWatch>(this)](const host::ReplayDownload& d) {
            if (self) self->Arrived(d);
        });
}

void LeaderboardWatch::Arrived(const host::ReplayDownload& d) {
    // Cleared ahead of every early return below, or one failed download would block all later
    // choices.
    downloading_ = false;
    if (!d.ok) {
        if (d.gone)
            Status("This replay is no longer kept: the run has left the top ten.",
                   "Tayangan ini tidak disimpan lagi: permainannya sudah keluar dari sepuluh besar.");
        else
            Status("The replay could not be downloaded: " + d.error, "Tayangan tidak dapat diunduh: " + d.error);
        return;
    }
    std::string why;
    const auto r = replay::Replay::Decode(
        std::span(reinterpret_cast<const uint8_t*>(d.bytes.data()), d.bytes.size()), &why);
    if (!r) {
        Status("This replay cannot be played: it is damaged.", "Tayangan ini tidak dapat diputar: datanya rusak.");
        return;
    }
    // The versions must be equal, so a newer game refuses an older recording too.
    if (r->version != replay::GameVersion()) {
        Status("This replay was recorded by Parapap " + r->version + "; this is Parapap " + replay::GameVersion() +
                   ". It cannot be played here.",
               "Tayangan ini direkam oleh Parapap " + r->version + "; ini Parapap " + replay::GameVersion() +
                   ". Tayangan tidak dapat diputar di sini.");
        return;
    }
    // An empty answer from Playable means nothing stands in the way.
    if (!replay::Playable(*r).empty()) {
        Status("This replay was recorded with other game data; it cannot be played here.",
               "Tayangan ini direkam dengan data permainan lain; tidak dapat diputar di sini.");
        return;
    }
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(File(), ec);  // the watching window starts elsewhere
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!r->Save(file.string(), &why)) {
        Status("The replay cannot be kept for watching: " + why, "Tayangan tidak dapat disimpan untuk ditonton: " + why);
        return;
    }
    if (!ReplayListPanel::watch(file, &why)) {
        Status("This replay cannot be played: " + why, "Tayangan ini tidak dapat diputar: " + why);
        return;
    }
    Status("The replay opens in its own window.", "Tayangan ulang dibuka di jendelanya sendiri.");
}
