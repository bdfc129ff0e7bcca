// InputManager: keyboard, mouse and joystick polled once per frame into key
// states (0 idle, 1 released, 2 pressed, 3 held) for codes 0..269, a clamped
// cursor and the key-code tables. Reads its devices through InputDevices so
// tests can drive it with scripted polls.
//
// Codes: 0..255 keyboard keys (the ASCII code of the unshifted character on a
// US layout, other keys 128..175), 256..258 the mouse's left, right and middle
// buttons, 259 a fourth mouse button that nothing sets, 260..269 joystick
// buttons 0..9.
#pragma once

#include <cstdint>

#include "platform/input_device.h"

class InputManager {
public:
    enum : uint8_t { KeyIdle = 0, KeyReleased = 1, KeyPressed = 2, KeyHeld = 3 };
    static constexpr int kCodeCount = 270;
    static constexpr uint16_t kMouseLeft = 256;
    static constexpr uint16_t kMouseRight = 257;
    static constexpr uint16_t kJoystickButton0 = 260;

    InputManager();
    virtual ~InputManager();

    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Creates and acquires the devices and fills the code tables. Returns ok,
    // or the failing device's result (its code in `code`) with the line that
    // says which devices go unread; the devices made before a failure stay.
    platform::Result Create(platform::InputDevices* devices);
    // The cursor stays within min x .. max x - 1 and min y .. max y - 1.
    void SetMouseBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Polls every device once. Returns ok or the failing read's result, after
    // trying to acquire that device again; it has nothing to tell the user
    // (a read fails while another window has the focus).
    platform::Result Update();
    uint16_t KeyState(uint16_t code) const;
    void MousePosition(int32_t* x, int32_t* y) const;

    void SetKeyState(uint16_t code, int down);
    void ClearKeyStates();
    // The device's result; code -1 when the device was never made.
    platform::Result UnacquireKeyboard();
    platform::Result AcquireKeyboard();
    platform::Result AcquireMouse();
    platform::Result AcquireJoystick();
    void BuildScanCodeTable();
    void BuildCodeScanTable();
    void BuildShiftTable();
    void BuildKeyNames();

    // The printable name of a code ("ESC", "MOUSE LEFT"); "" for none.
    const char* KeyName(uint16_t code) const;

    struct Bounds {
        int32_t minX, minY, maxX, maxY;
    };
    struct WheelRecord {
        uint8_t up, down, upCount, downCount;
    };
    struct PressStamp {
        uint32_t time;  // ms of the system timer
        int32_t x, y;   // the mouse's total motion at the press
    };

    // The device layer and which of its devices exist (null / false until made).
    platform::InputDevices* devices = nullptr;
    bool systemOpen = false;
    bool keyboardCreated = false;
    bool mouseCreated = false;
    bool joystickCreated = false;
    int32_t mouseAcquired = 0;
    int32_t keyboardAcquired = 0;
    int32_t joystickAcquired = 0;
    uint8_t joystickSubtype = 0;
    float mouseScale = 1.0f;
    float joystickScale = 1.0f;
    Bounds mouseBounds;
    Bounds joystickBounds;  // nothing changes it
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t mouseTotalX = 0;
    int32_t mouseTotalY = 0;
    int32_t mouseLastX = 0;
    int32_t mouseLastY = 0;
    int32_t joystickX = 0;
    int32_t joystickY = 0;
    int32_t joystickTotalX = 0;
    int32_t joystickTotalY = 0;
    int32_t joystickLastX = 0;
    int32_t joystickLastY = 0;
    uint8_t keyStates[kCodeCount] = {};
    uint8_t keyboard[256] = {};
    WheelRecord wheel = {};
    PressStamp stamps[kCodeCount] = {};
    uint8_t shiftTable[kCodeCount] = {};
    int32_t scanCodeTable[256] = {};
    int32_t codeScanTable[256] = {};
    char keyNames[kCodeCount][12] = {};
    int32_t lowThreshold = 2;
    int32_t highThreshold = 6;
    double lowFactor = 1.5;
    double highFactor = 2.0;

private:
    platform::Result Acquire(platform::InputDeviceKind kind, bool created, int32_t* flag);
};
