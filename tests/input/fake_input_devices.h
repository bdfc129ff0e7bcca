// A scripted device layer: tests set what the next reads return, which window
// has the focus and which calls fail, and read back the calls made.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/input_device.h"

// Stands in for the real devices and keeps all its state in public fields, which a test sets
// before running the code under test and inspects afterwards. A read succeeds only while its
// device is acquired, and acquiring needs the focus and no scripted failure. Most calls that
// change a device leave a line of text in one shared log, so their order can be checked, while
// acquires and reads are merely counted.
class FakeInputDevices : public platform::InputDevices {
public:
    using Kind = platform::InputDeviceKind;

    // What the devices see.
    uint8_t keys[256] = {};
    platform::MouseReading mouse;  // motion and wheel are used up by a read
    platform::JoystickReading joystick;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    uint32_t now = 1000;

    // The window's focus: losing it takes every device away.
    void SetFocus(bool focus) {
        // Gaining the focus gives nothing back: each device must be acquired again before its
        // reads succeed.
        if (!focus)
            for (bool& a : acquired) a = false;
        focused = focus;
    }

    // Scripted failures, as device codes (0: behave normally).
    int32_t openResult = 0;
    // The per-device arrays are indexed by the value of Kind, and the reads use 0 for keyboard, 1
    // for mouse and 2 for joystick, so the two must agree. By default there is no joystick; a test
    // that wants one sets the last entry to 0.
    int32_t createResult[3] = {0, 0, platform::kInputDeviceNotFound};
    int32_t acquireFailure[3] = {0, 0, 0};
    int32_t rangeResult = 0;
    int32_t deadZoneResult = 0;

    // What happened.
    std::vector<std::string> calls;
    int acquireCalls[3] = {};
    bool closed = false;
    bool focused = true;
    bool acquired[3] = {};

    void KeyDown(uint8_t scan) { keys[scan] = 0x80; }
    void KeyUp(uint8_t scan) { keys[scan] = 0; }

    platform::Result Open() override {
        calls.push_back("open");
        return Code(openResult);
    }
    platform::Result CreateDevice(Kind kind) override {
        calls.push_back("create " + Name(kind));
        return Code(createResult[I(kind)]);
    }
    platform::Result Acquire(Kind kind) override {
        ++acquireCalls[I(kind)];
        // A scripted failure wins over missing focus, and it repeats on every try until the test
        // clears it.
        if (acquireFailure[I(kind)]) return Code(acquireFailure[I(kind)]);
        if (!focused) return Code(platform::kInputAccessDenied);
        acquired[I(kind)] = true;
        return Code(platform::kInputOk);
    }
    platform::Result Unacquire(Kind kind) override {
        calls.push_back("unacquire " + Name(kind));
        acquired[I(kind)] = false;
        return Code(platform::kInputOk);
    }
    void Release(Kind kind) override { calls.push_back("release " + Name(kind)); }
    void Close() override {
        calls.push_back("close");
        closed = true;
    }
    platform::Result SetJoystickRange(int axis, int32_t minimum, int32_t maximum) override {
        // Arguments are logged in call order, so axis 1 from -100 to 100 reads "range 1 -100 100".
        calls.push_back("range " + std::to_string(axis) + " " + std::to_string(minimum) + " " + std::to_string(maximum));
        return Code(rangeResult);
    }
    platform::Result SetJoystickDeadZone(int axis, int32_t value) override {
        calls.push_back("deadzone " + std::to_string(axis) + " " + std::to_string(value));
        return Code(deadZoneResult);
    }
    uint8_t JoystickSubtype() override { return 7; }

    platform::Result ReadKeyboard(uint8_t out[256]) override {
        // Counted before the check, so refused reads show up in the total too.
        ++reads[0];
        if (!acquired[0]) return Code(platform::kInputNotAcquired);
        std::memcpy(out, keys, 256);
        return Code(platform::kInputOk);
    }
    platform::Outcome<platform::MouseReading> ReadMouse() override {
        ++reads[1];
        if (!acquired[1]) return Code(platform::kInputNotAcquired);
        // Taken before the motion is zeroed: with x at 5, one read gives 5 and the next gives 0. A
        // refused read returns earlier and leaves the motion waiting.
        platform::Outcome<platform::MouseReading> read(mouse);
        mouse.x = mouse.y = mouse.z = 0;
        return read;
    }
    platform::Outcome<platform::JoystickReading> ReadJoystick() override {
        ++reads[2];
        if (!acquired[2]) return Code(platform::kInputNotAcquired);
        // Unlike mouse motion, this stays the same from read to read until the test changes it.
        return joystick;
    }
    void PointerPosition(int32_t* x, int32_t* y) override {
        *x = pointerX;
        *y = pointerY;
    }
    // Time stands still unless the test moves it on.
    uint32_t Milliseconds() override { return now; }

    int reads[3] = {};

private:
    static platform::Result Code(int32_t code) { return platform::InputResultOf(code); }
    static int I(Kind kind) { return static_cast<int>(kind); }
    static std::string Name(Kind kind) {
        return kind == Kind::Keyboard ? "keyboard" : kind == Kind::Mouse ? "mouse" : "joystick";
    }
};
