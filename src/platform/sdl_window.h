// Inside the platform layer only: a PlatformWindow is the SDL window itself.
#pragma once

#include <SDL.h>

namespace platform {

struct PlatformWindow;

SDL_Window* SdlWindowOf(PlatformWindow* window);  // platform_window.cpp

}  // namespace platform
