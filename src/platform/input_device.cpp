#include "platform/input_device.h"

namespace platform {
InputDevices* SdlInputDevices() {
    static InputDevices devices;
    return &devices;
}
}  // namespace platform
