#include "platform/platform_window.h"
