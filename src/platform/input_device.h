// The device layer under InputManager: one immediate-state read per device
// per poll. The SDL implementation follows window focus the way foreground
// devices do: while the window lacks input focus reads fail and acquires
// answer access-denied.
#pragma once

#include <cstdint>

namespace platform {

// (the input helper owns this file and defines the device interface here)
class InputDevices {
public:
    virtual ~InputDevices() = default;
};

struct PlatformWindow;

// The devices of the real window (SDL keyboard, mouse and first joystick).
InputDevices* SdlInputDevices(PlatformWindow* window);

}  // namespace platform
