// The device layer under InputManager: one immediate-state read per device
// per poll. The SDL implementation follows window focus the way foreground
// devices do: losing the input focus unacquires every device, reads of an
// unacquired device fail, and acquiring answers access-denied while the
// window lacks the focus.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/result.h"

namespace platform {

// The devices' codes, with the numbers the classic device API gives them so
// the input manager's tests read the same as its acquire paths. A device
// call answers with a Result that carries one in `code`.
enum InputCode : int32_t {
    kInputOk = 0,
    kInputFalse = 1,                                          // success, already acquired
    kInputFail = static_cast<int32_t>(0x80004005u),           // unspecified failure
    kInputAccessDenied = static_cast<int32_t>(0x80070005u),   // another window has the focus
    kInputNotAcquired = static_cast<int32_t>(0x8007000Cu),    // read of an unacquired device
    kInputLost = static_cast<int32_t>(0x8007001Eu),           // the device was taken away (focus lost)
    kInputDeviceNotFound = static_cast<int32_t>(0x80040154u), // no such device attached
};

// A device call's result: ok for the codes that mean success (kInputOk,
// kInputFalse), a failure for the others; the code rides along for the
// input manager's checks, and a failure of the system carries its reason.
inline Result InputResultOf(int32_t code, std::string reason = std::string()) {
    Result result;
    result.ok = code >= 0;
    result.code = code;
    if (!result.ok) result.reason = std::move(reason);
    return result;
}

enum class InputDeviceKind { Keyboard, Mouse, Joystick };

// One mouse read: motion since the previous read in counts (x right, y down),
// the wheel in 1/120 notches (positive away from the user) and four buttons
// (bit 7 set while down).
struct MouseReading {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint8_t buttons[4] = {};
};

// One joystick read: X and Y in the range and dead zone that were set, and
// the first 32 buttons (bit 7 set while down).
struct JoystickReading {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t buttons[32] = {};
};

class InputDevices {
public:
    virtual ~InputDevices() = default;

    // Every call that can fail answers with InputResultOf's Result.

    // Opens the input system.
    virtual Result Open() = 0;
    // Creates one device. For the joystick this is the first attached one
    // that can be opened; code kInputDeviceNotFound when there is none.
    virtual Result CreateDevice(InputDeviceKind kind) = 0;
    virtual Result Acquire(InputDeviceKind kind) = 0;
    virtual Result Unacquire(InputDeviceKind kind) = 0;
    // Releases one device (unacquired first); a missing device is ignored.
    virtual void Release(InputDeviceKind kind) = 0;
    // Releases the input system.
    virtual void Close() = 0;

    // Joystick settings, per axis (0 = X, 1 = Y).
    virtual Result SetJoystickRange(int axis, int32_t minimum, int32_t maximum) = 0;
    virtual Result SetJoystickDeadZone(int axis, int32_t tenThousandths) = 0;
    virtual uint8_t JoystickSubtype() = 0;

    // 256 bytes indexed by set-1 scan code (extended keys + 0x80), bit 7
    // down; written only by a read that succeeds.
    virtual Result ReadKeyboard(uint8_t keys[256]) = 0;
    virtual Outcome<MouseReading> ReadMouse() = 0;
    // Polls the joystick, then reads it.
    virtual Outcome<JoystickReading> ReadJoystick() = 0;

    // The system pointer's position in the window's pixels.
    virtual void PointerPosition(int32_t* x, int32_t* y) = 0;
    // The millisecond system timer.
    virtual uint32_t Milliseconds() = 0;
};

struct PlatformWindow;

// The devices of the real window (SDL keyboard, mouse and first joystick).
// One instance per process; the window must outlive its use.
InputDevices* SdlInputDevices(PlatformWindow* window);

// The set-1 scan code of an SDL scancode, 0 for keys without one.
uint8_t ScanCodeOfSdlScancode(int sdlScancode);

// The set-1 scan codes of the letter keys, A to Z.
extern const uint8_t kLetterScanCodes[26];

}  // namespace platform
