#include "shell/show.h"
