#pragma once
// Local notifications shown by the platform at a later time, scheduled and cancelled by id.
#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace host {

struct LocalNotification {
    int id = 0;
    bool repeating = false;
    double delaySeconds = 0.0;   // from the moment of scheduling
    double repeatSeconds = 0.0;  // repeating only
    std::string title;
    std::string message;
    glm::vec4 color{1.0f};  // background colour, RGBA over 255
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string bigIcon;   // empty: none
    bool inexact = false;  // the one-shot's inexact delivery
};

class NotificationService {
public:
    virtual ~NotificationService() = default;
    // Schedules `n`; one pending under the same id is replaced.
    virtual void Schedule(const LocalNotification& n) = 0;
    virtual void Cancel(int id) = 0;
};

// Keeps what is pending and every call in order; the runtime's service until the platform
// installs another, and what tests read.
class RecordingNotifications : public NotificationService {
public:
    struct Call {
        bool schedule;
        int id;
    };
    void Schedule(const LocalNotification& n) override {
        calls.push_back({true, n.id});
        std::erase_if(pending, [&n](const LocalNotification& p) { return p.id == n.id; });
        pending.push_back(n);
    }
    void Cancel(int id) override {
        calls.push_back({false, id});
        std::erase_if(pending, [id](const LocalNotification& p) { return p.id == id; });
    }
    std::vector<LocalNotification> pending;
    std::vector<Call> calls;
};

}  // namespace host
