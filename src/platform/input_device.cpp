#include "platform/input_device.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/sdl_window.h"

namespace platform {

// The mouse is read in relative mode, as the show's devices read it. In a
// web page that would be the pointer lock, which would keep the viewer's
// pointer in the page: there the motion over the canvas is read instead.
#ifdef __EMSCRIPTEN__
constexpr bool kRelativeMouse = false;
#else
constexpr bool kRelativeMouse = true;
#endif

const uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
};

uint8_t ScanCodeOfSdlScancode(int sdl) {
    // Letters: SDL numbers them alphabetically from SDL_SCANCODE_A.
    if (sdl >= SDL_SCANCODE_A && sdl <= SDL_SCANCODE_Z) return kLetterScanCodes[sdl - SDL_SCANCODE_A];
    // 1..9, 0 sit in a row at 0x02..0x0B in both numberings.
    if (sdl >= SDL_SCANCODE_1 && sdl <= SDL_SCANCODE_0) return static_cast<uint8_t>(0x02 + (sdl - SDL_SCANCODE_1));
    // F1..F10 are consecutive in both.
    if (sdl >= SDL_SCANCODE_F1 && sdl <= SDL_SCANCODE_F10) return static_cast<uint8_t>(0x3B + (sdl - SDL_SCANCODE_F1));
    switch (sdl) {
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_NONUSHASH: return 0x2B;  // the same key position on ISO boards
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_F13: return 0x64;
    case SDL_SCANCODE_F14: return 0x65;
    case SDL_SCANCODE_F15: return 0x66;
    case SDL_SCANCODE_PRINTSCREEN: return 0xB7;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_PAUSE: return 0xC5;
    case SDL_SCANCODE_INSERT: return 0xD2;
    case SDL_SCANCODE_HOME: return 0xC7;
    case SDL_SCANCODE_PAGEUP: return 0xC9;
    case SDL_SCANCODE_DELETE: return 0xD3;
    case SDL_SCANCODE_END: return 0xCF;
    case SDL_SCANCODE_PAGEDOWN: return 0xD1;
    case SDL_SCANCODE_RIGHT: return 0xCD;
    case SDL_SCANCODE_LEFT: return 0xCB;
    case SDL_SCANCODE_DOWN: return 0xD0;
    case SDL_SCANCODE_UP: return 0xC8;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_KP_DIVIDE: return 0xB5;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_ENTER: return 0x9C;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_KP_EQUALS: return 0x8D;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_APPLICATION: return 0xDD;
    case SDL_SCANCODE_POWER: return 0xDE;
    case SDL_SCANCODE_MUTE: return 0xA0;
    case SDL_SCANCODE_VOLUMEUP: return 0xB0;
    case SDL_SCANCODE_VOLUMEDOWN: return 0xAE;
    case SDL_SCANCODE_INTERNATIONAL1: return 0x73;
    case SDL_SCANCODE_INTERNATIONAL3: return 0x7D;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_LGUI: return 0xDB;
    case SDL_SCANCODE_RCTRL: return 0x9D;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_RALT: return 0xB8;
    case SDL_SCANCODE_RGUI: return 0xDC;
    default: return 0;
    }
}

namespace {

constexpr int kKinds = 3;
int Index(InputDeviceKind kind) { return static_cast<int>(kind); }

// What one key or button did since the last read. The device layer sees
// every SDL event, so a press and release that both fall between two reads
// are still reported: down at this read, up at the next. Likewise a release
// and a new press between two reads give up, then down.
struct Latch {
    bool pressed = false;   // a press event since the last read
    bool released = false;  // a release event since the last read
    bool reported = false;  // what the last read said

    // The state to report, given the state now; clears the events.
    bool Read(bool downNow) {
        const bool down = reported ? (downNow && !released) : (downNow || pressed);
        pressed = released = false;
        reported = down;
        return down;
    }
    void Note(bool down) { (down ? pressed : released) = true; }
};

// Keyboard, mouse and the first joystick of one SDL window.
//
// The mouse runs in SDL's relative mode while acquired: its reads are the
// device's own counts (no pointer acceleration, no stop at the screen edge),
// the pointer stays inside the window and the system cursor is hidden.
// Keys and buttons are SDL's state after the last event pump, with what the
// events since the last read add to it (see Latch).
class SdlDeviceSet final : public InputDevices {
    // The reading's four mouse buttons: left, right, middle, first extra.
    static constexpr int kMouseButtons = 4;
    static constexpr Uint8 kSdlButtons[kMouseButtons] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE,
                                                         SDL_BUTTON_X1};
    static constexpr int kJoystickButtons = 32;
    // The reasons of the failures that are this program's own mistakes.
    static constexpr const char* kNotOpen = "the input system is not open";
    static constexpr const char* kNotMade = "no such device made";
    static constexpr const char* kNoJoystick = "no joystick made";

public:
    explicit SdlDeviceSet(SDL_Window* window) : window_(window) {}

    Result Open() override {
        if (open_) return InputResultOf(kInputOk);
        if (!window_) return InputResultOf(kInputFail, "no window to read them in");
        // The id, not the window: the watch may still see events after the
        // window is gone.
        windowId_ = SDL_GetWindowID(window_);
        SDL_AddEventWatch(&SdlDeviceSet::Watch, this);
        open_ = true;
        return InputResultOf(kInputOk);
    }

    Result CreateDevice(InputDeviceKind kind) override {
        if (!open_) return InputResultOf(kInputFail, kNotOpen);
        const int i = Index(kind);
        if (created_[i]) return InputResultOf(kInputOk);
        if (kind == InputDeviceKind::Joystick) {
            if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return InputResultOf(kInputDeviceNotFound);
            for (int n = 0; n < SDL_NumJoysticks() && !joystick_; ++n) joystick_ = SDL_JoystickOpen(n);
            if (!joystick_) {
                SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
                return InputResultOf(kInputDeviceNotFound);
            }
        }
        created_[i] = true;
        return InputResultOf(kInputOk);
    }

    Result Acquire(InputDeviceKind kind) override {
        const int i = Index(kind);
        if (!created_[i]) return InputResultOf(kInputFail, kNotMade);
        if (!Focused()) return InputResultOf(kInputAccessDenied);
        if (acquired_[i]) return InputResultOf(kInputFalse);
        acquired_[i] = true;
        if (kind == InputDeviceKind::Mouse) {
            // Counts from before the acquire are not this device's to report.
            relativeMode_ = kRelativeMouse && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
            SDL_GetRelativeMouseState(nullptr, nullptr);
            wheel_ = 0.0f;
        }
        return InputResultOf(kInputOk);
    }

    Result Unacquire(InputDeviceKind kind) override {
        const int i = Index(kind);
        if (!created_[i]) return InputResultOf(kInputFail, kNotMade);
        if (!acquired_[i]) return InputResultOf(kInputFalse);
        acquired_[i] = false;
        if (kind == InputDeviceKind::Mouse) LeaveRelativeMode();
        return InputResultOf(kInputOk);
    }

    void Release(InputDeviceKind kind) override {
        const int i = Index(kind);
        if (!created_[i]) return;
        if (kind == InputDeviceKind::Mouse) LeaveRelativeMode();
        acquired_[i] = false;
        created_[i] = false;
        if (kind == InputDeviceKind::Joystick && joystick_) {
            // After SDL has shut down the joystick is closed already.
            if (SDL_WasInit(SDL_INIT_JOYSTICK)) {
                SDL_JoystickClose(joystick_);
                SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            }
            joystick_ = nullptr;
        }
    }

    void Close() override {
        for (int i = 0; i < kKinds; ++i) Release(static_cast<InputDeviceKind>(i));
        if (open_) SDL_DelEventWatch(&SdlDeviceSet::Watch, this);
        open_ = false;
    }

    Result SetJoystickRange(int axis, int32_t minimum, int32_t maximum) override {
        if (!joystick_) return InputResultOf(kInputFail, kNoJoystick);
        if (axis < 0 || axis > 1) return InputResultOf(kInputFail, "no such joystick axis");
        rangeMin_[axis] = minimum;
        rangeMax_[axis] = maximum;
        return InputResultOf(kInputOk);
    }

    Result SetJoystickDeadZone(int axis, int32_t tenThousandths) override {
        if (!joystick_) return InputResultOf(kInputFail, kNoJoystick);
        if (axis < 0 || axis > 1) return InputResultOf(kInputFail, "no such joystick axis");
        if (tenThousandths < 0 || tenThousandths > 10000) return InputResultOf(kInputFail, "dead zone out of range");
        deadZone_[axis] = tenThousandths;
        return InputResultOf(kInputOk);
    }

    uint8_t JoystickSubtype() override {
        if (!joystick_) return 0;
        return static_cast<uint8_t>(SDL_JoystickGetType(joystick_));
    }

    Result ReadKeyboard(uint8_t keys[256]) override {
        Result result = ReadCheck(InputDeviceKind::Keyboard);
        if (result.code != kInputOk) return result;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        bool down[256] = {};
        for (int sdl = 0; sdl < count; ++sdl) {
            const uint8_t scan = state[sdl] ? ScanCodeOfSdlScancode(sdl) : 0;
            if (scan) down[scan] = true;
        }
        for (int scan = 0; scan < 256; ++scan) keys[scan] = keyLatches_[scan].Read(down[scan]) ? 0x80 : 0;
        return result;
    }

    Outcome<MouseReading> ReadMouse() override {
        Result result = ReadCheck(InputDeviceKind::Mouse);
        if (result.code != kInputOk) return result;
        Outcome<MouseReading> read;
        MouseReading* reading = &read.value;
        int dx = 0, dy = 0;
        const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
        reading->x = dx;
        reading->y = dy;
        // Whole 1/120 notches; a smooth wheel's remainder waits for the next read.
        const float whole = std::trunc(wheel_);
        reading->z = static_cast<int32_t>(whole);
        wheel_ -= whole;
        for (int b = 0; b < kMouseButtons; ++b)
            reading->buttons[b] = mouseLatches_[b].Read((buttons & SDL_BUTTON(kSdlButtons[b])) != 0) ? 0x80 : 0;
        return read;
    }

    Outcome<JoystickReading> ReadJoystick() override {
        if (joystick_) SDL_JoystickUpdate();  // the poll
        Result result = ReadCheck(InputDeviceKind::Joystick);
        if (result.code != kInputOk) return result;
        Outcome<JoystickReading> read;
        JoystickReading* reading = &read.value;
        reading->x = Axis(0, SDL_JoystickGetAxis(joystick_, 0));
        reading->y = Axis(1, SDL_JoystickGetAxis(joystick_, 1));
        const int buttons = SDL_JoystickNumButtons(joystick_);
        for (int b = 0; b < kJoystickButtons; ++b) {
            const bool downNow = b < buttons && SDL_JoystickGetButton(joystick_, b);
            reading->buttons[b] = joystickLatches_[b].Read(downNow) ? 0x80 : 0;
        }
        return read;
    }

    void PointerPosition(int32_t* x, int32_t* y) override {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        if (window_) SDL_GetWindowPosition(window_, &wx, &wy);
        *x = gx - wx;
        *y = gy - wy;
    }

    uint32_t Milliseconds() override { return SDL_GetTicks(); }

private:
    bool Focused() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

    // A device is taken away when the window loses the focus, as foreground
    // devices are: the first read after that says so, later ones say the
    // device is not acquired, until an acquire succeeds again.
    Result ReadCheck(InputDeviceKind kind) {
        const int i = Index(kind);
        if (!created_[i]) return InputResultOf(kInputFail, kNotMade);
        if (acquired_[i] && !Focused()) TakeAway();
        if (lost_[i]) {
            lost_[i] = false;
            return InputResultOf(kInputLost);
        }
        return InputResultOf(acquired_[i] ? kInputOk : kInputNotAcquired);
    }

    void TakeAway() {
        for (int i = 0; i < kKinds; ++i) {
            if (!acquired_[i]) continue;
            acquired_[i] = false;
            lost_[i] = true;
        }
        LeaveRelativeMode();
        // What happened before the focus went is not reported after it
        // comes back: the first read then gives the state of that moment.
        for (Latch& latch : keyLatches_) latch = Latch();
        for (Latch& latch : mouseLatches_) latch = Latch();
        for (Latch& latch : joystickLatches_) latch = Latch();
    }

    void LeaveRelativeMode() {
        if (!relativeMode_) return;
        relativeMode_ = false;
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }

    int32_t Axis(int axis, Sint16 raw) const {
        const double unit = raw < 0 ? raw / 32768.0 : raw / 32767.0;
        const double dead = deadZone_[axis] / 10000.0;
        const double size = std::fabs(unit);
        const double live = size <= dead ? 0.0 : (size - dead) / (1.0 - dead);
        const double centre = (static_cast<double>(rangeMin_[axis]) + rangeMax_[axis]) / 2.0;
        const double half = (static_cast<double>(rangeMax_[axis]) - rangeMin_[axis]) / 2.0;
        return static_cast<int32_t>(std::lround(centre + (unit < 0 ? -live : live) * half));
    }

    // Runs inside SDL's event pump, as each event is queued.
    static int SDLCALL Watch(void* user, SDL_Event* event) {
        auto* self = static_cast<SdlDeviceSet*>(user);
        const Uint32 id = self->windowId_;
        switch (event->type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event->key.windowID == id && !event->key.repeat && self->Focused()) {
                    const uint8_t scan = ScanCodeOfSdlScancode(event->key.keysym.scancode);
                    if (scan) self->keyLatches_[scan].Note(event->type == SDL_KEYDOWN);
                }
                return 0;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event->button.windowID == id && event->button.which != SDL_TOUCH_MOUSEID && self->Focused()) {
                    for (int b = 0; b < kMouseButtons; ++b) {
                        if (event->button.button == kSdlButtons[b])
                            self->mouseLatches_[b].Note(event->type == SDL_MOUSEBUTTONDOWN);
                    }
                }
                return 0;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                if (self->joystick_ && event->jbutton.which == SDL_JoystickInstanceID(self->joystick_) &&
                    event->jbutton.button < kJoystickButtons && self->Focused())
                    self->joystickLatches_[event->jbutton.button].Note(event->type == SDL_JOYBUTTONDOWN);
                return 0;
            default:
                break;
        }
        if (event->type == SDL_MOUSEWHEEL && event->wheel.windowID == id && event->wheel.which != SDL_TOUCH_MOUSEID) {
            if (!self->acquired_[Index(InputDeviceKind::Mouse)]) return 0;
            float notches = event->wheel.preciseY;
            if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            self->wheel_ += notches * 120.0f;
        } else if (event->type == SDL_WINDOWEVENT && event->window.windowID == id &&
                   event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            self->TakeAway();
        }
        return 0;
    }

    SDL_Window* window_ = nullptr;
    Uint32 windowId_ = 0;
    bool open_ = false;
    bool created_[kKinds] = {};
    bool acquired_[kKinds] = {};
    bool lost_[kKinds] = {};
    bool relativeMode_ = false;
    float wheel_ = 0.0f;
    SDL_Joystick* joystick_ = nullptr;
    Latch keyLatches_[256];
    Latch mouseLatches_[kMouseButtons];
    Latch joystickLatches_[kJoystickButtons];
    int32_t rangeMin_[2] = {-32768, -32768};
    int32_t rangeMax_[2] = {32767, 32767};
    int32_t deadZone_[2] = {0, 0};
};

}  // namespace

InputDevices* SdlInputDevices(PlatformWindow* window) {
    // Made once and never destroyed: the input manager that uses it is a
    // static object whose destructor may run after any function-local static.
    static SdlDeviceSet* devices = nullptr;
    if (!devices) devices = new SdlDeviceSet(SdlWindowOf(window));
    return devices;
}

}  // namespace platform
