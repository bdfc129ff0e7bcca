// A scripted device layer: tests set what the next reads return, which window
// has the focus and which calls fail, and read back the calls made.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/input_device.h"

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
        if (!focus)
            for (bool& a : acquired) a = false;
        focused = focus;
    }

    // Scripted failures (0: behave normally).
    int32_t openResult = 0;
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

    int32_t Open() override {
        calls.push_back("open");
        return openResult;
    }
    int32_t CreateDevice(Kind kind) override {
        calls.push_back("create " + Name(kind));
        return createResult[I(kind)];
    }
    int32_t Acquire(Kind kind) override {
        ++acquireCalls[I(kind)];
        if (acquireFailure[I(kind)]) return acquireFailure[I(kind)];
        if (!focused) return platform::kInputAccessDenied;
        acquired[I(kind)] = true;
        return platform::kInputOk;
    }
    int32_t Unacquire(Kind kind) override {
        calls.push_back("unacquire " + Name(kind));
        acquired[I(kind)] = false;
        return platform::kInputOk;
    }
    void Release(Kind kind) override { calls.push_back("release " + Name(kind)); }
    void Close() override {
        calls.push_back("close");
        closed = true;
    }
    int32_t SetJoystickRange(int axis, int32_t minimum, int32_t maximum) override {
        calls.push_back("range " + std::to_string(axis) + " " + std::to_string(minimum) + " " + std::to_string(maximum));
        return rangeResult;
    }
    int32_t SetJoystickDeadZone(int axis, int32_t value) override {
        calls.push_back("deadzone " + std::to_string(axis) + " " + std::to_string(value));
        return deadZoneResult;
    }
    uint8_t JoystickSubtype() override { return 7; }

    int32_t ReadKeyboard(uint8_t out[256]) override {
        ++reads[0];
        if (!acquired[0]) return platform::kInputNotAcquired;
        std::memcpy(out, keys, 256);
        return platform::kInputOk;
    }
    int32_t ReadMouse(platform::MouseReading* out) override {
        ++reads[1];
        if (!acquired[1]) return platform::kInputNotAcquired;
        *out = mouse;
        mouse.x = mouse.y = mouse.z = 0;
        return platform::kInputOk;
    }
    int32_t ReadJoystick(platform::JoystickReading* out) override {
        ++reads[2];
        if (!acquired[2]) return platform::kInputNotAcquired;
        *out = joystick;
        return platform::kInputOk;
    }
    void PointerPosition(int32_t* x, int32_t* y) override {
        *x = pointerX;
        *y = pointerY;
    }
    uint32_t Milliseconds() override { return now; }

    int reads[3] = {};

private:
    static int I(Kind kind) { return static_cast<int>(kind); }
    static std::string Name(Kind kind) {
        return kind == Kind::Keyboard ? "keyboard" : kind == Kind::Mouse ? "mouse" : "joystick";
    }
};
