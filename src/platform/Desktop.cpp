#include "platform/Desktop.h"

#include "host/ControlPresser.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "host/Share.h"
#include "host/Ui.h"
#include "platform/DesktopControls.h"
#include "render/Gl.h"
#include "render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <malloc.h>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
// "Start" for the start-to-first-frame figure: when the kernel started the process (its
// start time in /proc/self/stat, in clock ticks since boot), so the figure includes
// loading the program and this module. The time this module's statics are set up when
// that cannot be read.
Clock::time_point ProcessStart() {
    const Clock::time_point now = Clock::now();
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = stat.rfind(')');  // the command name may hold spaces
    timespec boot{};
    if (name == std::string::npos || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return now;
    std::istringstream fields(stat.substr(name + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {}  // fields 3..21
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) return now;
    const double since = static_cast<double>(boot.tv_sec) + boot.tv_nsec * 1e-9 -
                         static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    if (since < 0.0 || since > 60.0) return now;
    return now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(since));
}
const Clock::time_point g_processStart = ProcessStart();

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---------------------------------------------------------------- control mapping

// Keys and pad buttons press the controls of the player's map (rt.bindings, set by the
// game); the pad's triggers are the inputs "righttrigger" and "lefttrigger" of that map, and
// the left stick steers.
constexpr const char* kRightTrigger = "righttrigger";
constexpr const char* kLeftTrigger = "lefttrigger";

std::string PadButtonName(SDL_GameControllerButton button) {
    const char* name = SDL_GameControllerGetStringForButton(button);
    return name ? name : "button" + std::to_string(static_cast<int>(button));
}

// ---------------------------------------------------------------- the window

class Desktop;

// What the share reads: the frame the window has just drawn.
class FrameReader : public host::ScreenCapture {
public:
    explicit FrameReader(Desktop& desktop) : desktop_(desktop) {}
    bool Capture(host::RgbImage& out, std::string* error) override;

private:
    // The runtime owns the reader, and Run takes it back before this desktop is destroyed, so the
    // reference stays valid.
    Desktop& desktop_;
};

class Desktop {
public:
    Desktop(host::Runtime& rt, const DesktopOptions& o) : rt_(rt), o_(o) {}
    ~Desktop();
    int Run();

private:
    bool Open();
    void HandleEvent(const SDL_Event& e);
    // While a replay is watched: true when the event stays out of the game.
    bool Watch(const SDL_Event& e);
    void Key(const SDL_KeyboardEvent& k, bool down);
    void PadAxis(const SDL_ControllerAxisEvent& a);
    // Holds a control while `amount` is above `on`, lets go below `off`.
    void Latch(bool& held, float amount, float on, float off, std::string_view control, const std::string& source);
    void LatchPad(bool& held, float amount, float on, float off, const char* input, const std::string& source);
    void PadButton(const SDL_ControllerButtonEvent& b, bool down);
    void Pointer(int id, host::PointerPhase phase, glm::vec2 windowPoint);
    void ToggleFullscreen();
    void UpdateSize();
    // The game offers tilt steering while a connected controller has an accelerometer.
    void CountMotionSensors();
    bool WriteScreenshot();
    friend class FrameReader;
    // The frame just drawn (before it is shown), rows from the top.
    bool ReadFrame(host::RgbImage& out, std::string* error);
    bool MakeOffscreen();

    host::Runtime& rt_;
    DesktopOptions o_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<render::Renderer> renderer_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    bool mouseDown_ = false;
    bool running_ = true;
    int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
    int windowedW_ = 0, windowedH_ = 0;  // the window's size before it went fullscreen
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    bool triggerHeld_[2] = {false, false};
    // steering from keys and the stick, for every control method: the steering buttons are
    // held, the wheel turned and the tilt leaned (each method reads only its own)
    void Steer(float dt);
    std::set<std::string> steerKeys_[2];  // keys held for left, right
    float keySteer_ = 0.0f;      // the keys' wheel position, ramped
    float stickX_ = 0.0f;
    bool stickHeld_[2] = {false, false};
    bool steering_ = false;  // the wheel and the tilt were set last frame
    bool offscreen_ = false;
};

// Goes in reverse order of creation: the renderer and the GL objects need the context, the context
// needs the window, and SDL closes last. The checks let it clean up after an Open that stopped
// halfway.
Desktop::~Desktop() {
    renderer_.reset();
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// Each failure prints its reason and returns false, leaving what was already made to the
// destructor.
bool Desktop::Open() {
    // the models, glyphs and icons are made while the window and its context are
    renderer_ = std::make_unique<render::Renderer>();
    renderer_->Prepare();
    // SDL would otherwise make mouse events out of touches and touches out of mouse events, and
    // one finger would arrive as two pointers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Asks the X11 window manager to leave the compositor running while the game is open.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A screenshot run takes no player input, so it starts neither the controllers nor their
    // sensors.
    const Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (offscreen_ ? 0u : SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    if (SDL_Init(systems) != 0) {
        std::fprintf(stderr, "parapap: cannot start the video system: %s\n", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drawing off screen: fine for the checks, but a
    // game nobody can see would run on unseen, so the window refuses it.
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!offscreen_ && o_.benchFrames <= 0 && (driver == "offscreen" || driver == "dummy")) {
        std::fprintf(stderr, "parapap: no display to open the window on; use --headless, --screenshot or --bench-frames\n");
        return false;
    }
    // The GL attributes take effect when the window and context are made, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (offscreen_) flags |= SDL_WINDOW_HIDDEN;
    else if (o_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Parapap", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o_.width, 16),
                               std::max(o_.height, 16), flags);
    if (!window_) {
        std::fprintf(stderr, "parapap: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::fprintf(stderr, "parapap: cannot make an OpenGL 3.3 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Waiting for the display would cap the frame times a benchmark measures, and an offscreen run
    // shows nothing to synchronise with.
    const bool vsync = o_.vsync && o_.benchFrames <= 0 && !offscreen_;
    // -1 asks for adaptive sync, which shows a late frame at once; where the driver has none,
    // plain sync is used.
    if (vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!vsync) SDL_GL_SetSwapInterval(0);
    std::string error;
    // Prepare could run without a context, but Init comes after the context has been made current.
    if (!renderer_->Init(render::GlslDialect::Desktop330, &error)) {
        std::fprintf(stderr, "parapap: the renderer cannot start: %s\n", error.c_str());
        return false;
    }
    if (offscreen_ && !MakeOffscreen()) return false;
    UpdateSize();
    // The reader and the callback below both refer to this object, so Run clears them again before
    // it returns.
    rt_.SetScreen(std::make_unique<FrameReader>(*this));
    rt_.SetRenderCallback([this] {
        // Bound anew for each frame, so drawing goes to the offscreen buffer when there is one and
        // to the window otherwise.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        renderer_->Draw(rt_, drawW_, drawH_);
    });
    return true;
}

// The buffer takes the requested size as it is, so the picture does not depend on the size the
// hidden window was given.
bool Desktop::MakeOffscreen() {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, o_.width, o_.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, o_.width, o_.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "parapap: cannot make an offscreen frame buffer\n");
        return false;
    }
    return true;
}

void Desktop::UpdateSize() {
    // The window size is needed even offscreen, because Pointer scales from window points to drawn
    // pixels.
    SDL_GetWindowSize(window_, &winW_, &winH_);
    if (offscreen_) {
        drawW_ = o_.width;
        drawH_ = o_.height;
    } else {
        SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    }
    // The game is told at least 1 by 1, while drawW_ and drawH_ may be 0, which ReadFrame refuses.
    rt_.input.screenSize = glm::vec2(static_cast<float>(std::max(drawW_, 1)), static_cast<float>(std::max(drawH_, 1)));
}

void Desktop::CountMotionSensors() {
    bool any = false;
    for (auto& [id, pad] : pads_) any = any || SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL);
    rt_.input.motionSensor = any;
}

void Desktop::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    int beforeW = 0, beforeH = 0;
    SDL_GetWindowSize(window_, &beforeW, &beforeH);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The size the window is going to: the whole display, or the window it was before.
    int wantW = windowedW_, wantH = windowedH_;
    SDL_Rect display{};
    if (!full && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0) {
        wantW = display.w;
        wantH = display.h;
    }
    // The window system tells the new size a little later (and without a window manager,
    // only once the window has been resized by hand): wait for it briefly, then ask for it,
    // so the next frame is drawn at the new size.
    const Uint32 until = SDL_GetTicks() + 250;
    int w = beforeW, h = beforeH;
    while (SDL_GetTicks() < until) {
        SDL_PumpEvents();
        SDL_GetWindowSize(window_, &w, &h);
        if (w != beforeW || h != beforeH) break;
        SDL_Delay(5);
    }
    if ((w == beforeW && h == beforeH) && wantW > 0 && wantH > 0 && (wantW != w || wantH != h))
        SDL_SetWindowSize(window_, wantW, wantH);
    UpdateSize();
}

void Desktop::Pointer(int id, host::PointerPhase phase, glm::vec2 p) {
    if (phase == host::PointerPhase::Down) rt_.input.lastDevice = host::InputDevice::Pointer;
    // window points to drawable pixels with the origin at the bottom left, on whole pixels:
    // a finger's fractions of a pixel (and a scaled display's) change nothing a player sees,
    // and whole pixels keep a replay of a finger dragged every frame small
    const float sx = winW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(winW_) : 1.0f;
    const float sy = winH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(winH_) : 1.0f;
    rt_.input.QueuePointer(
        {id, phase, glm::vec2(std::round(p.x * sx), std::round(static_cast<float>(drawH_) - p.y * sy))});
}

void Desktop::Key(const SDL_KeyboardEvent& k, bool down) {
    const SDL_Keycode key = k.keysym.sym;
    if (down && !k.repeat) {
        if (key == SDLK_F11 || (key == SDLK_RETURN && (k.keysym.mod & KMOD_ALT))) {
            ToggleFullscreen();
            return;
        }
    }
    // every key also reaches the game by name ("Escape" is the back key, "M", "F1" ...);
    // the Android back key is the back key too
    const char* name = key == SDLK_AC_BACK ? "Escape" : SDL_GetKeyName(key);
    if (!name || !*name || k.repeat) return;
    if (down) {
        const bool modifier = (k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
        if (const host::ActionBinding* b = host::KeyboardKeyDown(rt_, name, modifier)) {
            if (b->action == control::Left) steerKeys_[0].insert(name);
            if (b->action == control::Right) steerKeys_[1].insert(name);
        }
    } else {
        steerKeys_[0].erase(name);
        steerKeys_[1].erase(name);
        host::KeyboardKeyUp(rt_, name);
    }
}

void Desktop::PadButton(const SDL_ControllerButtonEvent& e, bool down) {
    if (down) rt_.input.lastDevice = host::InputDevice::Gamepad;
    // a button being rebound on the Controls page reaches nothing else (B and Back cancel)
    if (down) {
        const bool back = e.button == SDL_CONTROLLER_BUTTON_B || e.button == SDL_CONTROLLER_BUTTON_BACK;
        const std::string name = back ? "Escape" : PadButtonName(static_cast<SDL_GameControllerButton>(e.button));
        if (rt_.input.OfferCapture(back ? host::BindingDevice::Keyboard : host::BindingDevice::Gamepad, name)) return;
    }
    // while a popup is open, A presses its focused button and the D-pad moves the focus
    if (down && rt_.ui().OpenFocusGroup()) {
        const char* key = e.button == SDL_CONTROLLER_BUTTON_A            ? "Return"
                          : e.button == SDL_CONTROLLER_BUTTON_DPAD_UP    ? "Up"
                          : e.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN  ? "Down"
                          : e.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT  ? "Left"
                          : e.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? "Right"
                                                                         : nullptr;
        if (key) {
            rt_.input.PressKey(key);
            rt_.input.ReleaseKey(key);
            return;
        }
    }
    if (e.button == SDL_CONTROLLER_BUTTON_B || e.button == SDL_CONTROLLER_BUTTON_BACK) {
        // the pad's back button is the back key
        if (down) rt_.input.PressKey("Escape");
        else rt_.input.ReleaseKey("Escape");
        return;
    }
    const std::string button = PadButtonName(static_cast<SDL_GameControllerButton>(e.button));
    const std::string source = "pad" + std::to_string(e.which) + ":" + button;
    if (down) rt_.bindings.Press(host::BindingDevice::Gamepad, button, source);
    else rt_.bindings.Unpress(host::BindingDevice::Gamepad, button, source);
}

void Desktop::Latch(bool& held, float amount, float on, float off, std::string_view control, const std::string& source) {
    if (!held && amount > on) {
        held = true;
        rt_.bindings.Hold(control, source);
    } else if (held && amount < off) {
        held = false;
        rt_.bindings.Release(control, source);
    }
}

void Desktop::LatchPad(bool& held, float amount, float on, float off, const char* input, const std::string& source) {
    if (!held && amount > on) {
        held = true;
        rt_.bindings.Press(host::BindingDevice::Gamepad, input, source);
    } else if (held && amount < off) {
        held = false;
        rt_.bindings.Unpress(host::BindingDevice::Gamepad, input, source);
    }
}

void Desktop::PadAxis(const SDL_ControllerAxisEvent& e) {
    const float v = static_cast<float>(e.value) / 32767.0f;
    if (e.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT || e.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
        // triggers press the pedals, with a little hysteresis
        const int i = e.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? 0 : 1;
        if (v > 0.5f && !triggerHeld_[i] && rt_.input.OfferCapture(host::BindingDevice::Gamepad, i == 0 ? kRightTrigger : kLeftTrigger))
            return;
        LatchPad(triggerHeld_[i], v, 0.3f, 0.2f, i == 0 ? kRightTrigger : kLeftTrigger,
                 "trigger" + std::to_string(e.which) + ":" + std::to_string(i));
    } else if (e.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // the stick turns the steering wheel widget (see Steer), and past half way holds a
        // steering button
        const float dead = 0.15f;
        const float a = std::fabs(v) < dead ? 0.0f : (v - std::copysign(dead, v)) / (1.0f - dead);
        // in 1/256ths of full lock: finer than a thumb, and a replay keeps a stick moved every
        // frame in a byte or two a frame
        stickX_ = std::round(std::clamp(a, -1.0f, 1.0f) * 256.0f) / 256.0f;
        const std::string source = "stick" + std::to_string(e.which);
        Latch(stickHeld_[0], -stickX_, 0.5f, 0.35f, control::Left, source);
        Latch(stickHeld_[1], stickX_, 0.5f, 0.35f, control::Right, source);
    }
}

void Desktop::Steer(float dt) {
    // the keys turn the wheel to full lock in about a third of a second, and back
    constexpr float kKeyWheelRate = 3.0f;
    const float target = static_cast<float>(!steerKeys_[1].empty()) - static_cast<float>(!steerKeys_[0].empty());
    const float step = kKeyWheelRate * dt;
    keySteer_ = std::fabs(target - keySteer_) <= step + 1e-6f ? target : keySteer_ + std::copysign(step, target - keySteer_);
    // every frame while steering: the wheel widget springs back by itself when not held
    const float s = std::clamp(stickX_ + keySteer_, -1.0f, 1.0f);
    if (s == 0.0f && !steering_) return;
    if (host::ControlPresser* p = host::FindControlPresser()) p->Axis(control::Wheel, s);
    // the tilt method reads g sideways: the same amount of lean
    rt_.input.acceleration.x = s;
    steering_ = s != 0.0f;
}

void Desktop::HandleEvent(const SDL_Event& e) {
    if (o_.watchKey && Watch(e)) return;
    switch (e.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    rt_.bindings.ReleaseAll();
                    steerKeys_[0].clear();
                    steerKeys_[1].clear();
                    keySteer_ = stickX_ = 0.0f;
                    stickHeld_[0] = stickHeld_[1] = false;
                    triggerHeld_[0] = triggerHeld_[1] = false;
                    rt_.Focus(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    rt_.Focus(true);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSize();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    running_ = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(e.key, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            rt_.input.TypeText(e.text.text);  // for the focused text field
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = true;
                Pointer(0, host::PointerPhase::Down, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            } else if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT) {
                // one mouse drives: the right button holds the gas while the left steers
                rt_.input.lastDevice = host::InputDevice::Pointer;
                rt_.bindings.Hold(control::Gas, "mouse:right");
            }
            break;
        case SDL_MOUSEMOTION:
            // a mouse moving without a button held tells the buttons under it (their tips)
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Pointer(0, host::PointerPhase::Move, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT)
                rt_.bindings.Release(control::Gas, "mouse:right");
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                Pointer(0, host::PointerPhase::Up, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // each finger is its own pointer, so gas and steering can be held at once
            int id;
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it != fingers_.end()) {
                id = it->second;
            } else {
                if (e.type != SDL_FINGERDOWN) break;
                id = nextFinger_++;
                fingers_[e.tfinger.fingerId] = id;
            }
            const host::PointerPhase phase = e.type == SDL_FINGERDOWN   ? host::PointerPhase::Down
                                             : e.type == SDL_FINGERUP ? host::PointerPhase::Up
                                                                      : host::PointerPhase::Move;
            Pointer(id, phase, {e.tfinger.x * static_cast<float>(winW_), e.tfinger.y * static_cast<float>(winH_)});
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            if (fingers_.empty()) nextFinger_ = 1;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                pads_[id] = pad;
                if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
                    SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
                CountMotionSensors();
                host::Log::Info(std::string("game controller: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                CountMotionSensors();
                rt_.bindings.ReleaseAll();
                stickX_ = 0.0f;
                stickHeld_[0] = stickHeld_[1] = false;
                triggerHeld_[0] = triggerHeld_[1] = false;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            PadButton(e.cbutton, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            PadAxis(e.caxis);
            break;
        case SDL_CONTROLLERSENSORUPDATE:
            if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
                // the pad held like a phone in landscape: its face is the screen; the game
                // reads g with x to the right and -1 on z when lying flat
                const float* d = e.csensor.data;
                rt_.input.acceleration = glm::vec3(-d[0], d[2], -d[1]) / static_cast<float>(SDL_STANDARD_GRAVITY);
            }
            break;
        default:
            break;
    }
}

bool Desktop::Watch(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                return true;
            return false;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))
                return false;
            if (!e.key.repeat)
                if (const char* name = SDL_GetKeyName(e.key.keysym.sym); name && *name) o_.watchKey(name);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            return false;
        default:
            return true;  // the watcher's mouse, fingers, pads and text stay out of the replay
    }
}

bool FrameReader::Capture(host::RgbImage& out, std::string* error) { return desktop_.ReadFrame(out, error); }

// Works only between drawing and showing when it reads from the window, because the back buffer's
// content is undefined after a swap. The offscreen buffer is never swapped, so the screenshot can
// read it after the loop has ended.
bool Desktop::ReadFrame(host::RgbImage& out, std::string* error) {
    if (drawW_ <= 0 || drawH_ <= 0) {
        if (error) *error = "the window has no size";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(drawW_) * static_cast<size_t>(drawH_) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // The choice of read buffer applies to the window's double buffer; the offscreen one reads
    // from its colour attachment by default.
    if (!fbo_) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, drawW_, drawH_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; the image's top-down; alpha made opaque
    out.width = drawW_;
    out.height = drawH_;
    out.pixels.assign(static_cast<size_t>(drawW_) * static_cast<size_t>(drawH_) * 3, 0);
    for (int y = 0; y < drawH_; ++y)
        for (int x = 0; x < drawW_; ++x) {
            // Turns the rows over: in a picture 720 high, row 0 is read from GL row 719.
            const unsigned char* s = &pixels[(static_cast<size_t>(drawH_ - 1 - y) * drawW_ + x) * 4];
            unsigned char* d = &out.pixels[(static_cast<size_t>(y) * drawW_ + x) * 3];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    return true;
}

bool Desktop::WriteScreenshot() {
    host::RgbImage rgb;
    // The row length is given as width times 3, matching the tightly packed RGB that ReadFrame
    // fills in.
    if (!ReadFrame(rgb, nullptr) || !stbi_write_png(o_.screenshotPath.c_str(), rgb.width, rgb.height, 3,
                                                    rgb.pixels.data(), rgb.width * 3)) {
        std::fprintf(stderr, "parapap: cannot write the screenshot %s\n", o_.screenshotPath.c_str());
        return false;
    }
    return true;
}

int Desktop::Run() {
    offscreen_ = !o_.screenshotPath.empty();
    if (!Open()) return 1;
    const bool fixedStep = offscreen_ || o_.benchFrames > 0 || o_.fixedFrameTime;
    const bool paced = !offscreen_ && o_.benchFrames <= 0;
    long long limit = o_.frames;
    if (o_.benchFrames > 0) limit = o_.benchFrames;
    if (offscreen_ && limit < 0) limit = 1;

    std::vector<double> frameMs, stepMs;
    if (o_.benchFrames > 0) frameMs.reserve(static_cast<size_t>(o_.benchFrames));
    double firstFrame = -1.0;
    Clock::time_point last = Clock::now();
    const Clock::time_point benchStart = last;
    long long frame = 0;
    while (running_ && !rt_.quitRequested && (limit < 0 || frame < limit)) {
        const Clock::time_point start = Clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        if (!offscreen_) UpdateSize();  // a size the window system changed without telling
        if (!running_) break;
        const float target = 1.0f / static_cast<float>(std::max(rt_.targetFrameRate, 1));
        float dt = fixedStep ? target : static_cast<float>(Seconds(start - last));
        dt = std::clamp(dt, 0.0f, 0.1f);
        last = start;
        const int steps = o_.stepsPerFrame ? std::max(o_.stepsPerFrame(), 0) : 1;
        bool stop = false;
        if (!o_.watchKey) Steer(dt);
        for (int i = 0; i < steps && !stop; ++i) {
            if (o_.beforeFrame && !o_.beforeFrame()) stop = true;
            else rt_.Step(dt);
        }
        if (stop) break;
        if (steps == 0) {  // paused: the same frame again
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            renderer_->Draw(rt_, drawW_, drawH_);
        }
        const Clock::time_point stepped = Clock::now();
        if (!offscreen_) SDL_GL_SwapWindow(window_);
        else glFinish();
        const Clock::time_point end = Clock::now();
        if (o_.benchFrames > 0) stepMs.push_back(Seconds(stepped - start) * 1000.0);
        if (firstFrame < 0.0) firstFrame = Seconds(end - g_processStart);
        if (o_.benchFrames > 0) frameMs.push_back(Seconds(end - start) * 1000.0);
        ++frame;
        // the start-up's scratch (the meshes as built, the fonts as baked, the shaders'
        // compilation) is freed by now, much of it in the arenas of the threads that made
        // it, where nothing later reuses it: give those pages back (about 3 MB)
        if (frame == 1) malloc_trim(0);
        // hold the frame rate when the swap does not wait for the display
        if (paced) {
            const double spent = Seconds(Clock::now() - start);
            if (spent < target - 0.0015) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
        }
    }
    if (!running_ && !rt_.quitRequested) rt_.Quit();

    int code = 0;
    if (offscreen_ && !WriteScreenshot()) code = 1;
    if (o_.benchFrames > 0 && !frameMs.empty()) {
        const double total = Seconds(Clock::now() - benchStart);
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        auto pct = [&](double q) {
            const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5));
            return sorted[i];
        };
        double sum = 0.0;
        for (double v : frameMs) sum += v;
        std::sort(stepMs.begin(), stepMs.end());
        const double stepMedian = stepMs[stepMs.size() / 2];
        // the first frame starts the run; every later one counts against the hitch limit
        size_t worstLater = 0;
        int over33 = 0;
        for (size_t i = 1; i < frameMs.size(); ++i) {
            if (frameMs[i] > frameMs[worstLater] || worstLater == 0) worstLater = i;
            over33 += frameMs[i] > 33.0;
        }
        std::printf(
            "{\"frames\":%zu,\"width\":%d,\"height\":%d,\"median_ms\":%.2f,\"p99_ms\":%.2f,\"mean_ms\":%.2f,"
            "\"max_ms\":%.2f,\"first_ms\":%.2f,\"worst_later_ms\":%.2f,\"worst_later_frame\":%zu,\"later_over_33ms\":%d,"
            "\"step_median_ms\":%.2f,\"fps\":%.1f,\"first_frame_s\":%.3f,\"draw_calls\":%d,\"triangles\":%lld,"
            "\"renderer\":\"%s\"}\n",
            frameMs.size(), drawW_, drawH_, pct(0.5), pct(0.99), sum / static_cast<double>(frameMs.size()), sorted.back(), frameMs.front(),
            frameMs.size() > 1 ? frameMs[worstLater] : 0.0, worstLater + 1, over33, stepMedian,
            static_cast<double>(frameMs.size()) / total, firstFrame, renderer_->drawCalls(), renderer_->scene().stats().triangles,
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        std::fflush(stdout);
    }
    rt_.SetRenderCallback(nullptr);
    rt_.SetScreen(nullptr);
    return code;
}

}  // namespace

// The desktop lives only for this call: the window, the context and SDL are closed by the time the
// caller gets the exit code.
int RunDesktop(host::Runtime& rt, const DesktopOptions& options) {
    Desktop desktop(rt, options);
    return desktop.Run();
}

}  // namespace platform
