#include "app/DesktopRun.h"

#include "app/Autopilot.h"
#include "app/InputScript.h"
#include "app/ReplayHooks.h"
#include "driving/CameraFollow.h"
#include "replay/ReplayListPanel.h"
#include "app/RunSetup.h"
#include "audio/OpenAlBackend.h"
#include "host/Audio.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "platform/ChildProcesses.h"
#include "platform/Desktop.h"
#include "platform/DesktopNotifications.h"
#include "platform/DesktopShare.h"
#include "platform/SystemWebAddressOpener.h"
#include "services/MiscManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

namespace app {

int RunDesktopGame(const Options& common, const RunOptions& run, const DesktopRunOptions& desktop) {
    std::optional<replay::Replay> watched;
    if (!run.replayPath.empty())
        if (const int refused = ReplayHooks::Load(run.replayPath, watched)) return refused;
    const bool watching = watched.has_value();
    std::optional<InputScript> script;
    if (!LoadInputScript(run, script)) return 2;
    const bool check = !desktop.screenshotPath.empty() || desktop.benchFrames > 0;
    // The sound device is opened and every sound made on a worker thread while the window
    // opens; the game starts on the silent backend and changes over when the sounds are
    // ready (loops already sounding go on). A screenshot is silent.
    std::future<audio::OpenAlResult> sound;
    if (desktop.screenshotPath.empty()) {
        setenv("ALSOFT_LOGLEVEL", "0", 0);  // our own line says whether there is sound
        sound = std::async(std::launch::async, [set = host::SoundSet::Default()] { return audio::OpenOpenAl(*set); });
    }
    Options o = common;
    // a check repeats unless asked otherwise, like a headless run
    if (check && !o.seed) o.seed = 1;
    host::Runtime rt(RuntimeOptions(o, false));
    std::ofstream trace;
    if (!OpenTrace(run, trace)) return 2;
    rt.SetShare(std::make_unique<platform::DesktopShare>());
    auto notifications = std::make_unique<platform::DesktopNotifications>(rt.data().path() / "notifications.json");
    platform::DesktopNotifications* reminders = notifications.get();
    rt.SetNotifications(std::move(notifications));
    // every run a player plays in the window is kept on the replay shelf
    RunOptions setup = run;
    if (watched) setup.selfClosingAdverts = watched->selfClosingAdverts;
    ReplayHooks replays(rt, run, std::move(watched), !check && !watching);
    if (!replays.Prepare()) return 1;
    replays.ShowGhost(run.ghost && !watching);
    replays.Install(run.recordPath.empty() ? 0 : o.seed, setup.selfClosingAdverts.value_or(false));
    // the garage's replay list opens each replay in a window of its own: this program again
    platform::ChildProcesses watchers;
    ReplayListPanel::watch = [&watchers](const std::filesystem::path& file, std::string* error) {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) {
            if (error) *error = "the game's own program cannot be found";
            return false;
        }
        return watchers.Start(self.string(), {"--replay", file.string()}, error);
    };
    SetUpRun(rt, setup);
    // a check only records the addresses the game opens, like a headless run
    if (!check) rt.SetWebAddressOpener(std::make_unique<platform::SystemWebAddressOpener>());

    // the checks drive with the autopilot unless a script plays
    const bool autopilot = !watching && (run.autopilot || (check && !script));
    std::unique_ptr<Autopilot> pilot;
    if (autopilot) pilot = std::make_unique<Autopilot>(rt, o.seed ? o.seed : 1);
    SceneTarget target(rt);

    platform::DesktopOptions d;
    d.width = desktop.width;
    d.height = desktop.height;
    d.fullscreen = desktop.fullscreen;
    d.screenshotPath = desktop.screenshotPath;
    d.benchFrames = desktop.benchFrames;
    d.frames = run.maxFrames;
    d.fixedFrameTime = true;  // a kept replay plays the same frames
    int speed = 1;            // watching: game frames per drawn frame, 0 paused
    if (watching && desktop.screenshotPath.empty()) {
        bool leave = false;
        d.watchKey = [&](const std::string& key) {
            if (key == "Space" || key == "P") speed = speed == 0 ? 1 : 0;
            else if (key == "1") speed = 1;
            else if (key == "2") speed = 2;
            else if (key == "4") speed = 4;
            else if (key == "C") {
                if (CameraFollow* cam = CameraFollow::Instance.get()) cam->ToggleCam();
            } else if (key == "Escape" || key == "Q") leave = true;
            if (leave) rt.quitRequested = true;
        };
        d.stepsPerFrame = [&] { return replays.Finished() ? 0 : speed; };
    }
    const double limit = run.maxSeconds;
    bool scriptFailed = false;
    host::VoiceId lastVoice = 0;
    long long traced = 0;
    auto traceFrame = [&] {
        if (!trace.is_open() || rt.frameCount() == traced) return;
        traced = rt.frameCount();
        trace << TraceLine(rt, lastVoice).dump() << '\n';
    };
    d.beforeFrame = [&] {
        traceFrame();  // the frame just done, as a headless run writes it
        replays.AfterFrame();
        reminders->Poll();
        if (limit >= 0.0 && rt.time() >= limit - 1e-9) return false;
        if (sound.valid() && sound.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            audio::OpenAlResult r = sound.get();
            if (r.opened) {
                host::Log::Info(r.message);
                rt.audio().SetBackend(std::move(r.backend));
            } else {
                host::Log::Warning(r.message);
            }
        }
        if (script) {
            script->RunDue(rt.time(), target);
            if (script->Failed()) {
                std::fprintf(stderr, "parapap: --input: %s\n", script->Error().c_str());
                scriptFailed = true;
                return false;
            }
        }
        if (pilot) pilot->Tick();
        if (watching && replays.Finished() && !desktop.screenshotPath.empty()) return false;
        replays.BeforeStep();
        return true;
    };
    int code = platform::RunDesktop(rt, d);
    traceFrame();
    if (!replays.End() && code == 0) code = 2;
    ReplayListPanel::watch = nullptr;
    if (scriptFailed) code = 1;
    if (sound.valid()) sound.wait();  // the device is closed with its backend, not mid-way
    if (!rt.quitRequested) rt.Quit();
    MiscManager::KeepLogFile({});
    return code;
}

}  // namespace app
