/*
 * Runs the on-screen debug overlay and, separately from it, copies log lines into a file. Awake
 * publishes the live component in _Instance, which the static DebugLog and DrawRay look up; both
 * do nothing without an instance or while isDebug is off. Update counts frames and refreshes the
 * label, and SetOverlay is the switch that resets that count. The log file belongs to g_logFile,
 * which the log listener writes to, so it does not depend on a component being alive.
 */
#include "services/MiscManager.h"

#include "host/Log.h"
#include "host/Render.h"
#include "host/Runtime.h"

#include <cstdio>
#include <memory>
#include <system_error>

host::Ref<MiscManager> MiscManager::_Instance;
bool MiscManager::overlayAtStart = false;

namespace {

std::string Fixed2(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

// The log file: appended line by line, moved aside once it has grown too big.
struct LogFile {
    std::filesystem::path path;
    uintmax_t maxBytes = 0;
    uintmax_t size = 0;
    std::FILE* f = nullptr;

    ~LogFile() {
        if (f) std::fclose(f);
    }
    // Append mode keeps the lines of earlier runs, so the size starts from what is already on disk
    // and the limit counts those lines too.
    bool Open(std::string* error) {
        f = std::fopen(path.c_str(), "a");
        if (!f) {
            if (error) *error = "cannot open the log file " + path.string();
            return false;
        }
        std::error_code ec;
        size = std::filesystem::file_size(path, ec);
        if (ec) size = 0;
        return true;
    }
    // Flushes after each line, so the lines before a crash reach the file. The limit is checked
    // after writing, so the file can pass maxBytes by its last line before it is moved.
    void Write(const host::LogLine& line) {
        if (!f) return;
        // Indexed by the numeric value of line.kind, so the order here has to follow that enum.
        static constexpr const char* kKinds[] = {"info", "warning", "error"};
        const int n = std::fprintf(f, "%s %s\n", kKinds[static_cast<int>(line.kind)], line.text.c_str());
        std::fflush(f);
        if (n > 0) size += static_cast<uintmax_t>(n);
        if (size <= maxBytes) return;
        // Closed before the rename, because Windows does not rename a file that is held open this
        // way. Open then starts a new file and sets size again.
        std::fclose(f);
        f = nullptr;
        std::error_code ec;
        std::filesystem::rename(path, path.string() + ".1", ec);
        Open(nullptr);
    }
};
std::unique_ptr<LogFile> g_logFile;

}  // namespace

bool MiscManager::KeepLogFile(const std::filesystem::path& file, std::string* error, uintmax_t maxBytes) {
    // The listener is detached before its file goes away, and attached again only once the new
    // file has opened.
    host::Log::SetListener(nullptr);
    g_logFile.reset();
    if (file.empty()) return true;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    auto log = std::make_unique<LogFile>();
    log->path = file;
    log->maxBytes = maxBytes;
    if (!log->Open(error)) return false;
    g_logFile = std::move(log);
    host::Log::SetListener([](const host::LogLine& line) {
        if (g_logFile) g_logFile->Write(line);
    });
    return true;
}

void MiscManager::Awake() { _Instance = this; }

// A newer component may have taken over _Instance in its own Awake; that one must stay registered.
void MiscManager::OnDestroy() {
    if (_Instance.get() == this) _Instance.reset();
}

void MiscManager::Start() { SetOverlay(overlayAtStart || isFPS || isDebug); }

void MiscManager::SetOverlay(bool on) {
    isFPS = on;
    isDebug = on;
    if (fpsLabel) fpsLabel->gameObject()->SetActive(on);
    if (debugLabel) debugLabel->gameObject()->SetActive(on);
    if (trafficLabel) trafficLabel->gameObject()->SetActive(on);
    // A part count from before the switch would distort the first reading, so counting starts from
    // nothing.
    frameCount = 0;
    dt = 0.0f;
    carried_ = 0.0f;
}

void MiscManager::Update() {
    // Tested before the isFPS return, since otherwise the key could not switch the overlay back
    // on. If either flag is on, the key turns both off.
    if (host::Runtime::Current().input.GetKeyDown(kToggleKey)) SetOverlay(!(isFPS || isDebug));
    if (!isFPS) return;
    frameCount += 1;
    dt += host::Time::deltaTime();
    const float period = 1.0f / updateRate;
    if (dt > period) {
        // the time carried over into the next count goes with the frames it took, so a
        // steady rate reads as itself (counting from zero frames would read 15 frames
        // over 0.2667 s at 60 per second: 56.25)
        fps = (static_cast<float>(frameCount) + carried_) / dt;
        frameCount = 0;
        dt -= period;
        // With updateRate 4 the period is 0.25 s. At 60 frames a second, 16 frames make dt 0.2667
        // s; 0.0167 s stay over, worth 1 frame. The next count reads (15 + 1) / 0.2667 = 60.
        carried_ = dt * fps;
        if (fpsLabel) fpsLabel->text = "FPS: " + Fixed2(fps);
    }
}

void MiscManager::DebugLog(const std::string& obj, eLogType type) {
    if (type == eLogType::TYPE_ERROR || type == eLogType::TYPE_WARNING) return;
    MiscManager* self = _Instance.get();
    if (!self || !self->isDebug) return;
    if (host::Text* label = self->debugLabel.get()) label->text = label->text + "\n" + obj;
    host::Log::Info(obj);
}

// The length of `direction` counts: the line ends at start + direction.
void MiscManager::DrawRay(const glm::vec3& start, const glm::vec3& direction, const glm::vec4& col) {
    const MiscManager* self = _Instance.get();
    if (!self || !self->isDebug) return;
    host::RenderSettings::Current().AddDebugLine(start, start + direction, col);
}

void MiscManager::ToggleObject(host::GameObject* go) {
    if (go) go->SetActive(!go->activeSelf());
}

void MiscManager::ResetStatics() {
    _Instance.reset();
    overlayAtStart = false;
}
