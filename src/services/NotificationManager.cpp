/*
 * Schedules three local reminders when the game loses focus or quits, and cancels them by id when
 * focus returns. Reminders builds the list without side effects, and ScheduleAll hands it to the
 * notification service in the language stored at that moment.
 */
#include "services/NotificationManager.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"

namespace {

// The components run from 0 to 255 here, not from 0 to 1.
constexpr glm::vec4 kBackground{255.0f, 68.0f, 68.0f, 255.0f};

struct Texts {
    const char* kids;
    const char* cloudTitle;
    const char* cloudMessage;
};
constexpr Texts kTexts[2] = {
    {"The kids are waiting for your parapap. Let's give it to them now!", "Don't forget to save your data in cloud.",
     "Don't forget to save your data in cloud frequently."},
    {"Anak-anak minta parapap tuh Om, yuk bunyikan parapapnya sekarang!", "Jangan lupa simpan data kamu di cloud ya.",
     "Simpan data kamu di cloud secara berkala ya."},
};

// A repeating notification uses `first` both as its delay and as its interval, so 7200 means after
// two hours and every two hours from then on. A single one gets interval 0 and is marked inexact.
host::LocalNotification Make(int id, bool repeating, double first, const char* title, const char* message) {
    host::LocalNotification n;
    n.id = id;
    n.repeating = repeating;
    n.delaySeconds = first;
    n.repeatSeconds = repeating ? first : 0.0;
    n.title = title;
    n.message = message;
    n.color = kBackground;
    n.inexact = !repeating;
    return n;
}

}  // namespace

std::vector<host::LocalNotification> NotificationManager::Reminders(int language) {
    // Any value other than 1 selects the English row, which keeps the index inside the two-row
    // table.
    const Texts& t = kTexts[language == 1 ? 1 : 0];
    return {Make(kKidsId, true, 7200.0, "Om parapap om!!!", t.kids),
            Make(kCloudRepeatId, true, 21600.0, t.cloudTitle, t.cloudMessage),
            Make(kCloudOnceId, false, 3600.0, t.cloudTitle, t.cloudMessage)};
}

void NotificationManager::ScheduleAll() {
    host::Runtime& rt = host::Runtime::Current();
    // the language at the moment of scheduling (Indonesian unless English is chosen)
    const int language = rt.prefs().GetInt("Localization", 1);
    for (const host::LocalNotification& n : Reminders(language)) rt.notifications().Schedule(n);
}

void NotificationManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        ScheduleAll();
        return;
    }
    host::NotificationService& service = host::Runtime::Current().notifications();
    // These are the ids that Reminders gives out; a reminder added there needs its id here too, or
    // it stays scheduled while the game is in front.
    for (int id : {kKidsId, kCloudOnceId, kCloudRepeatId}) service.Cancel(id);
}

void NotificationManager::OnApplicationQuit() { ScheduleAll(); }
