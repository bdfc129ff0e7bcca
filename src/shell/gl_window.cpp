#include "shell/gl_window.h"
