/*
 * Keeps a list of pending local notifications and shows each entry once its due time has come,
 * mirroring the list to a JSON file so that it survives a restart. The constructor loads that
 * file, Schedule and Cancel edit the list, and Poll shows what is due; each of these three saves
 * again after a change. No timer runs here, so an entry appears only when Poll is called at or
 * after its due time.
 */
#include "platform/DesktopNotifications.h"

#include "host/Files.h"
#include "host/Log.h"

#include <libnotify/notify.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform {

namespace {

constexpr uintmax_t kMaxFileBytes = 64 * 1024;

// Drops the fraction: 12.9 s is stored as 12, so a reloaded entry can fall due up to a second
// early.
long long Seconds(DesktopNotifications::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

bool ShowWithLibnotify(const host::LocalNotification& n) {
    // Initialised once, on the first call; a failure is remembered too, so later calls return
    // false without trying again.
    static bool ready = notify_init("Parapap");
    if (!ready) return false;
    NotifyNotification* note = notify_notification_new(n.title.c_str(), n.message.c_str(), "parapap");
    if (!note) return false;
    GError* error = nullptr;
    const bool shown = notify_notification_show(note, &error);
    if (error) g_error_free(error);
    g_object_unref(G_OBJECT(note));
    return shown;
}

// An empty show or now falls back to libnotify and the real clock. An empty file path keeps the
// list in memory only.
DesktopNotifications::DesktopNotifications(std::filesystem::path file, Show show,
                                           std::function<Clock::time_point()> now)
    : file_(std::move(file)), show_(show ? std::move(show) : Show(ShowWithLibnotify)),
      now_(now ? std::move(now) : std::function<Clock::time_point()>([] { return Clock::now(); })) {
    Load();
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::Schedule(const host::LocalNotification& n) {
    // Scheduling an id again replaces its pending entry instead of adding a second.
    std::erase_if(pending_, [&n](const Pending& p) { return p.n.id == n.id; });
    const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n.delaySeconds));
    pending_.push_back({n, now_() + delay});
    Save();
}

void DesktopNotifications::Cancel(int id) {
    const size_t before = pending_.size();
    std::erase_if(pending_, [id](const Pending& p) { return p.n.id == id; });
    if (pending_.size() != before) Save();
}

void DesktopNotifications::Poll() {
    if (pending_.empty()) return;
    const Clock::time_point now = now_();
    bool changed = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        // A failed showing still counts as done: a one-shot entry is dropped, not retried.
        if (!show_(it->n)) host::Log::Info("notification " + std::to_string(it->n.id) + " not shown: no notification service");
        changed = true;
        // Repeating with a zero period is treated as one-shot.
        if (it->n.repeating && it->n.repeatSeconds > 0.0) {
            // Stepping from the old due time keeps the rhythm: due at 100 s with a 60 s period,
            // polled at 250 s, moves through 160 and 220 to 280, not to 310.
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(it->n.repeatSeconds));
            while (it->due <= now) it->due += period;  // one showing after a long sleep, not a burst
            ++it;
        } else {
            it = pending_.erase(it);
        }
    }
    if (changed) Save();
}

void DesktopNotifications::Save() const {
    if (file_.empty()) return;
    nlohmann::json list = nlohmann::json::array();
    for (const Pending& p : pending_)
        list.push_back({{"id", p.n.id},
                        {"repeating", p.n.repeating},
                        {"repeat", p.n.repeatSeconds},
                        {"title", p.n.title},
                        {"message", p.n.message},
                        {"due", Seconds(p.due)}});
    const std::string text = list.dump();
    std::string error;
    if (!host::WriteFileAtomic(file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &error))
        host::Log::Warning("pending notifications not kept: " + error);
}

void DesktopNotifications::Load() {
    if (file_.empty() || !std::filesystem::exists(file_)) return;
    std::string error;
    const auto bytes = host::ReadFileBytes(file_, &error, kMaxFileBytes);
    // With exceptions off, bad JSON gives a discarded value, which is no array, so it takes the
    // same exit as a failed read.
    const nlohmann::json list =
        bytes ? nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false) : nlohmann::json();
    if (!list.is_array()) {
        host::Log::Warning("pending notifications unreadable, dropped: " + file_.string());
        return;
    }
    // a hand-edited file may hold anything: take only well-formed entries
    auto field = [](const nlohmann::json& e, const char* key) {
        // Indexing a const object by a missing key is undefined; the null returned instead fails
        // every type check below.
        return e.contains(key) ? e[key] : nlohmann::json();
    };
    for (const nlohmann::json& e : list) {
        if (!e.is_object() || !field(e, "id").is_number_integer() || !field(e, "due").is_number_integer()) continue;
        Pending p;
        p.n.id = e["id"].get<int>();
        p.n.repeating = field(e, "repeating").is_boolean() && e["repeating"].get<bool>();
        // A negative period becomes 0, which Poll handles as one-shot.
        p.n.repeatSeconds = field(e, "repeat").is_number() ? std::max(e["repeat"].get<double>(), 0.0) : 0.0;
        p.n.title = field(e, "title").is_string() ? e["title"].get<std::string>() : "";
        p.n.message = field(e, "message").is_string() ? e["message"].get<std::string>() : "";
        p.due = Clock::time_point(std::chrono::seconds(e["due"].get<long long>()));
        pending_.push_back(std::move(p));
    }
}

}  // namespace platform
