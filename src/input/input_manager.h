// InputManager: keyboard, mouse and joystick polled once per frame into key
// states (0 idle, 1 released, 2 pressed, 3 held) for codes 0..269, a clamped
// cursor and the key-code tables. Reads its devices through InputDevices so
// tests can drive it with scripted polls.
#pragma once

#include <cstdint>

#include "platform/input_device.h"

class InputManager {
public:
    InputManager();
    virtual ~InputManager();

    // Creates and acquires the devices and fills the code tables. Returns 0 or
    // the failing device result.
    int32_t Create(platform::InputDevices* devices);
    void SetMouseBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t Update();
    uint16_t KeyState(uint16_t code) const;
    void MousePosition(int32_t* x, int32_t* y) const;

    // (the helper that owns this class fills in the rest of the members)
    uint8_t keyStates[270] = {};
    int32_t cursorX = 0;
    int32_t cursorY = 0;
};
