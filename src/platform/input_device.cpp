#include "platform/input_device.h"

namespace platform {
InputDevices* SdlInputDevices(PlatformWindow*) {
    static InputDevices devices;
    return &devices;
}
}  // namespace platform
