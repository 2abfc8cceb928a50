#pragma once
// Development aid of a scene: a frames-per-second label, an on-screen text showing the
// game's latest log lines (its debug messages among them), debug rays, and a button action
// that flips an object on or off. F3 (or --debug-overlay) switches the counter and the
// log on and off; every scene carries one.
#include "host/Object.h"
#include "host/Ui.h"

#include <filesystem>
#include <sstream>
#include <string>

enum class eLogType : int { TYPE_DEFAULT = 0, TYPE_ERROR = 1, TYPE_WARNING = 2 };

class MiscManager : public host::Behaviour<MiscManager> {
public:
    static constexpr const char* kToggleKey = "F3";
    // The on-screen log shows this many of the latest lines (the file keeps them all).
    static constexpr size_t kShownLines = 14;

    static host::Ref<MiscManager> _Instance;
    // The overlay is on when a scene starts (--debug-overlay, or F3 in an earlier scene).
    static bool overlayAtStart;

    int frameCount = 0;
    float dt = 0.0f;
    float fps = 0.0f;
    float updateRate = 4.0f;  // label updates per second
    host::Ref<host::Text> fpsLabel;
    bool isFPS = false;
    bool isDebug = false;
    host::Ref<host::Text> debugLabel;
    // the number of vehicles on the road, written by the traffic's spawner; shown with
    // the counter
    host::Ref<host::Text> trafficLabel;

    static void DebugLog(const std::string& obj, eLogType type = eLogType::TYPE_DEFAULT);
    template <class T>
    static void DebugLog(const T& obj, eLogType type = eLogType::TYPE_DEFAULT) {
        std::ostringstream text;
        text << obj;
        DebugLog(text.str(), type);
    }
    static void DrawRay(const glm::vec3& start, const glm::vec3& direction, const glm::vec4& col);
    void ToggleObject(host::GameObject* go);

    // Counter, traffic count and messages on or off together, with their labels.
    void SetOverlay(bool on);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();

    // Keeps every log line also in `file` (opened for appending; when it has grown past
    // `maxBytes` it is moved to `file` + ".1", replacing the older copy). An empty path
    // stops it. False, with the reason in `error`, when the file cannot be opened.
    static bool KeepLogFile(const std::filesystem::path& file, std::string* error = nullptr,
                            uintmax_t maxBytes = 256 * 1024);

private:
    float carried_ = 0.0f;  // frames' worth of the time carried into the current count
};
