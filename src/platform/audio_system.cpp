#include "platform/audio_system.h"
