#pragma once
// Local notifications on the desktop: shown through the desktop's notification service
// (libnotify over D-Bus) when they fall due while the game runs in the background. What
// is pending when the game quits is kept in a small file, read at the next start, where
// the game cancels or replaces it. Without a notification service nothing is shown and
// the game goes on.
#include "host/Notifications.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class DesktopNotifications : public host::NotificationService {
public:
    using Clock = std::chrono::system_clock;
    using Show = std::function<bool(const host::LocalNotification&)>;

    // `file`: where pending notifications are kept between runs (empty: nowhere).
    // `show`: how one is shown (default: libnotify); false when it could not be.
    explicit DesktopNotifications(std::filesystem::path file, Show show = {}, std::function<Clock::time_point()> now = {});
    ~DesktopNotifications() override;

    void Schedule(const host::LocalNotification& n) override;
    void Cancel(int id) override;
    // Shows what has fallen due; repeating ones come round again. Call once a frame.
    void Poll();

    struct Pending {
        host::LocalNotification n;
        Clock::time_point due;
    };
    const std::vector<Pending>& pending() const { return pending_; }

private:
    void Save() const;
    void Load();

    std::filesystem::path file_;
    Show show_;
    std::function<Clock::time_point()> now_;
    std::vector<Pending> pending_;
};

// One notification through libnotify; false when there is no notification service.
bool ShowWithLibnotify(const host::LocalNotification& n);

}  // namespace platform
