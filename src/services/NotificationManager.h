#pragma once
// Reminders while the game is away: when it loses focus or quits, three local
// notifications are scheduled in the player's language (the horn-tune reminder every two
// hours, the cloud-save reminder every six hours and once after an hour); when it comes
// back they are cancelled.
#include "host/Notifications.h"
#include "host/Object.h"

#include <vector>

class NotificationManager : public host::Behaviour<NotificationManager> {
public:
    static constexpr int kKidsId = 4;
    static constexpr int kCloudRepeatId = 6;
    static constexpr int kCloudOnceId = 5;

    // The three notifications in their order, texts in `language` (1 Indonesian, else English).
    static std::vector<host::LocalNotification> Reminders(int language);

    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

private:
    void ScheduleAll();
};
